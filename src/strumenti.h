// Support for tests and developer tools (the library tevra_strumenti): the
// position's invariants and perft. The program links none of this.
#pragma once

#include <string>
#include <vector>

#include "interfacciamento.h"  // DaMossaACoordinate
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

// The ply stack driven by hand, as the search drives it: each sets lev and
// levm1 to the ply first.
// Generates ply `ply` for the side in Turno, the parent being
// Mosse[ply-1][Z[ply-1]]: TRUE when that parent move was illegal.
int GeneraAlLivello(int ply);
// Makes move i of ply `ply` for the side in Turno, then passes the turn.
void EseguiAlLivello(int ply, int i);
// Takes back the move made at ply `ply` (the turn passes back first).
void AnnullaAlLivello(int ply);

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

// Sets the game up from FEN text like CaricaPosizioneFEN, without the king
// count and the check test: for tests of the legality machinery, which need
// positions where a king can be taken. False on text it cannot read.
bool CaricaPosizioneProva(const std::string& fen, std::string* errore = nullptr);
