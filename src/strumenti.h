// Support for tests and developer tools: never used by the program's dialogue.
#pragma once

#include <string>
#include <vector>

#include "varesterne.h"

constexpr const char* FENINIZIALE = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Sets the position from a FEN string: board and piece lists filled in square
// order, castling word from the castling field, TurnoPartita and Turno from the
// side to move, the game record reset, and an en-passant square turned into the
// parent double step in the record's last move. Returns false (position
// unchanged) on a malformed string.
bool CaricaPosizioneFEN(const std::string& fen);

// Checks that the board and the piece lists agree (each live entry points at
// its cell and back, at most 16 pieces a side). On failure, says why.
bool VerificaInvarianti(std::string* errore = nullptr);

// Checks that each side has exactly one king. On failure, says why.
bool VerificaRe(std::string* errore = nullptr);

// Number of legal move paths of the given depth from the position, counted
// with the program's own generation and legality test. The ply stack is used
// from ply 1 (the parent move is Mosse[0][Z[0]], the castling word
// ArrInfoArrocco[1]); lev, levm1, Turno and Z are put back, the lists may come
// back in another order. 0 beyond PERFTMAXPROFONDITA, or when the side to
// move can capture a king.
unsigned long long Perft(int depth);

// Deepest perft the ply stack holds: the replies of the last ply are generated
// one ply further down to find out whether its moves were legal.
constexpr int PERFTMAXPROFONDITA = MAXLEV - 2;

// One legal root move and the number of paths of the remaining depth below it.
struct PerftRamo {
    structMossa Mossa;
    unsigned long long Nodi;
};

// Perft split by legal root move, in the order the program tries them.
std::vector<PerftRamo> PerftDivisa(int depth);

// Coordinate text of a move: e2e4, castling as the king's move, e7e8q / e7e8n.
std::string DaMossaACoordinate(const structMossa& Mossa);
