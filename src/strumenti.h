// Support for the tests: the position's invariants, a position loaded without
// a game's checks, and (perft.h) the ply stack driven by hand. The program
// uses none of this.
#pragma once

#include <string>
#include <vector>

#include "interfacciamento.h"  // DaMossaACoordinate
#include "perft.h"
#include "posizionefen.h"      // CaricaPosizioneFEN, FENINIZIALE
#include "varesterne.h"

// Checks that the board and the piece lists agree (each live entry points at
// its cell and back, at most 16 pieces a side). On failure, says why.
bool VerificaInvarianti(std::string* errore = nullptr);

// The same, and every castling right the word `infoArrocco` keeps (its bit
// clear) has its king and rook at home.
bool VerificaInvarianti(int infoArrocco, std::string* errore = nullptr);

// Checks that each side has exactly one king. On failure, says why.
bool VerificaRe(std::string* errore = nullptr);

// Sets the game up from FEN text like CaricaPosizioneFEN, without the king
// count and the check test: for tests of the legality machinery, which need
// positions where a king can be taken. False on text it cannot read.
bool CaricaPosizioneProva(const std::string& fen, std::string* errore = nullptr);
