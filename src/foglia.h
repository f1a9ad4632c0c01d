// Leaf plies: counted from the bit sets, without a move list.
#pragma once

#include "varesterne.h"

// The generation of a leaf ply lev, whose moves are never made: the same
// refusal as GeneraPseudoBianchi (Neri), and when there is none, NrMosse[lev]
// 1 if the side has a move and 0 if not, and the best value among its moves in
// OrdMaxVal (only when there is a move). The moves are not walked: attack sets
// from the bit sets give all three, so the bit sets must match the board
// (CostruisciInsiemi). No record is stored and the other scratch variables are
// left alone.
int GeneraFogliaBianchi();
int GeneraFogliaNeri();

// The leaf ply `livello` of the side `colore`, reached by the move m of the
// other side at ply livello - 1, counted without making m on the board: the
// same result, NrMosse[livello] and OrdMaxVal as making m (EseguiMossaPly),
// generating the leaf and taking m back, and the leaf's positional balance
// (white less black) in `bilancio`. The board and lists are left as that make
// and take-back would leave them (a taken piece last in its list). The bit
// sets, BilancioPly[livello - 1] and ArrInfoArrocco[livello - 1] must be those
// of the position on the board.
int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio);
