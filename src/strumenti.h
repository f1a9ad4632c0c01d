// Support for tests and developer tools: never used by the program's dialogue.
#pragma once

#include <string>

// Sets the position from a FEN string: board and piece lists filled in square
// order, castling word from the castling field, TurnoPartita and Turno from the
// side to move, the game record reset, and an en-passant square turned into the
// parent double step in the record's last move. Returns false (position
// unchanged) on a malformed string.
bool CaricaPosizioneFEN(const std::string& fen);

// Checks that the board and the piece lists agree (each live entry points at
// its cell and back, at most 16 pieces a side). On failure, says why.
bool VerificaInvarianti(std::string* errore = nullptr);

// Number of legal move paths of the given depth from the position, counted
// with the program's own generation and legality test.
unsigned long long Perft(int depth);
