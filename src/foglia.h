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

// The moves of the ply `ply` (side `colore` to move) still to try, Z[ply] + 1
// to NrMosse[ply], when each leads to a leaf: each counted without being made,
// as FogliaDopoMossa does. An illegal move is dropped (the last move of the
// list takes its place and is tried next); a legal one gives the leaf's value,
// the best running material the side to move there reaches with one more move
// plus the position (a side without a single pseudo-legal move counts as
// passing: minus the value of the move that led there), and raises
// ArrValMax[ply] to minus that value. Returns the number of moves counted.
unsigned long long ContaFoglie(int colore, int ply);

// How many of the moves of the ply `ply` (side `colore` to move) are legal, as
// FogliaDopoMossa would find them, with the same conditions; the lists may come
// back in another order (a castling's or an en passant's leaf counted in full).
int ContaMosseLegali(int colore, int ply);

// The ply `ply` of the side `colore` (to move there), just reached by `padre`,
// whose moves lead to leaves: generated and counted at once, as generating it
// (GeneraPly) and counting its moves (ContaFoglie) would, without a move
// list. TRUE when the generation refuses `padre` (NrMosse[ply] 0); otherwise
// `contate` the moves generated, and NrMosse[ply], Z[ply], ArrValMax[ply] and
// the piece lists as that count leaves them. Mosse[ply] is left alone (but
// for a ply of over 63 moves, whose list is generated to replay the walk).
int ContaUltimoPly(int colore, int ply, const structMossa& padre, unsigned long long& contate);
