// FEN text: loading a position from it and writing the position as it.
#pragma once

#include <string>

#include "varesterne.h"

constexpr const char* FENINIZIALE = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the game up from a FEN string, as a new game from that position: board
// and piece lists filled in square order, the castling word from the castling
// field, TurnoPartita and Turno from the side to move, no program colour, the
// game record reset, and an en-passant square turned into the parent double
// step in the record's last move (the generator reads en passant from there).
// The move counters are checked for form and otherwise ignored.
//
// Refuses, saying why in *errore and changing nothing, any position the
// program cannot play correctly: unreadable text, not exactly one king a side,
// more than 16 pieces a side, a pawn on the first or last rank, the side not
// to move in check, an en-passant square that no double step explains.
// Castling rights whose king and rook are not at home are dropped silently.
bool CaricaPosizioneFEN(const std::string& fen, std::string* errore = nullptr);

// The two halves of the loading, for tests of the legality machinery, which
// need positions no game reaches (a king that can be taken).
struct PosizioneLetta {
    int codici[NUMEROCASE];  // piece code or CASVUOTO per square
    int turno;
    int infoArrocco;
    structMossa padre;  // the double step an en-passant square implies
};
// Reads the text; refuses what CaricaPosizioneFEN refuses except the king
// count and the check, which need the position set up.
bool LeggiFEN(const std::string& fen, PosizioneLetta& letta, std::string* errore = nullptr);
// Sets the game up from what was read, with no further check.
void ImpostaPosizione(const PosizioneLetta& letta);

// The first four fields of the game's position (placement, side to move,
// castling rights, en-passant square): what makes two positions the same for
// repetition. A castling right is written when the game record keeps it and
// its king and rook stand at home; the en-passant square is `casaEnPassant`
// (the square a capture would land on), none when negative: the caller names
// it only when such a capture is legal.
std::string CampiPosizioneFEN(int casaEnPassant);

// The whole FEN: those four fields and the two move counters.
std::string ScriviFEN(int casaEnPassant, int semimosse, int numeroMossa);
