// Making and taking back the move Mosse[lev][Z[lev]].
#pragma once

#include "varesterne.h"

void EseguiMossaBianco();
void EseguiMossaNero();
void TornaIndietroBianco();
void TornaIndietroNero();

// The same for the side `colore` and the move `m` of ply `livello`, given as
// arguments (what the search keeps in registers) instead of read from Turno,
// lev and Z; the take-back needs no ply.
void EseguiMossaPly(int colore, const structMossa& m, int livello);
void TornaIndietroMossaPly(int colore, const structMossa& m);
