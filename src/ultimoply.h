// The last ply before the leaves, counted without a move list.
#pragma once

#include "ordineprese.h"
#include "varesterne.h"

// The ply `ply` of the side `colore` (to move there), just reached by `padre`,
// whose moves lead to leaves: generated and counted at once, as generating it
// (GeneraPly) and counting its moves (ContaFoglie) would, without a move
// list. TRUE when the generation refuses `padre` (NrMosse[ply] 0); otherwise
// `contate` the moves generated, and NrMosse[ply], Z[ply], ArrValMax[ply] and
// the piece lists as that count leaves them. Mosse[ply] is left alone (but
// for a ply of over 63 moves, whose list is generated to replay the walk).
// Once the ply's best reaches `bastante`, the moves left are not valued:
// ArrValMax[ply] is then at least `bastante` and at most the full count's,
// and all else the same. Values up to `pavimento` (below `bastante`) are not
// told apart: the valuing starts from the larger of ArrValMax[ply] and
// `pavimento`, so a full count's best at or below it leaves that larger value.
// `prima`, when given, holds what the pieces of `colore` reached before
// `padre` (PreparaBersagliPadre): only those whose targets `padre` can change
// are worked out again (in place, and put back before returning).
int ContaUltimoPly(int colore, int ply, const structMossa& padre, unsigned long long& contate,
                   int bastante = INFINITO, struct BersagliPadre* prima = nullptr,
                   int pavimento = -INFINITO);

// What the pieces of one side reach at a position, in the order ContaUltimoPly
// takes them, kept for every move the other side makes from there; with each
// piece, the squares whose change may change its targets.
struct BersagliPadre {
    PezzoUltimoPly pezzi[16];
    int nPezzi = 0;
    int n = 0;                 // the pieces' moves
    unsigned conPrese = 0;     // bit i: piece i takes something (or promotes)
    int indiceRe = -1;         // the king's place in pezzi
    unsigned zona[NUMEROCASE];  // per square, the pieces whose targets it may change
    signed char su[NUMEROCASE];  // per square, the piece on it, -1 for none
    PezzoUltimoPly originali[16];  // pezzi as made, to put back what a count changes
};

// The pieces of the side `colore` at the position on the board, for the
// counts of ply `ply` (colore to move there) after each move of the other side.
void PreparaBersagliPadre(int colore, int ply, BersagliPadre& b);

// The legal moves of the side `colore` to move at ply `ply`, just reached by
// `padre` (made on the board), counted from the bit sets as ContaUltimoPly
// finds them, without valuing any: what generating the ply (GeneraPly) and
// counting its legal moves (ContaMosseLegali) give, -1 when the generation
// refuses `padre`. Neither the lists nor Mosse[ply] are touched.
int ContaLegaliUltimoPly(int colore, int ply, const structMossa& padre);
