// Perft: counting the legal move paths from the position, for the engine
// interface's Perft (the tools reach it there) and the tests.
#pragma once

#include <vector>

#include "varesterne.h"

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
