// The order of a last ply's captures, replayed: why it exists.
//
// ContaUltimoPly (ultimoply) counts the ply before the leaves without a move
// list; its count, its legality and its best value do not depend on the order
// of the moves. One thing the walk over a real list leaves behind does: each
// capture it tries, made and taken back, leaves the taken piece last in its
// side's piece list, and the order of the piece lists decides the order of
// every later generation, so which of two equal moves the program plays and
// every count after it. The program stays move for move what it always was
// only if the lists end as the walk would leave them: so the place of each
// capture and each illegal move in the list the generator would have built is
// worked out, and the walk's swaps replayed on them alone. Most plies need
// less: their captures' order among themselves, or only which is tried first.
#pragma once

#include "insiemi.h"
#include "varesterne.h"

// One piece of the side to move at a last ply: its square and kind, its
// targets (a pawn's pushes and captures, not en passant; a king's steps, not
// castling) and the illegal ones among them.
struct PezzoUltimoPly {
    int s;
    int tipo;
    Insieme bersagli;
    Insieme illegali;
    bool promozione;  // a pawn whose push promotes
    int mosse;        // its moves generated: a target each, two for a promotion
};

// What the generation of a last ply found (ultimoply.cpp), as the replay reads it.
struct GenerazioneUltimoPly {
    GenerazioneUltimoPly(int ply_, const structMossa& padre_)
        : ply(ply_), padre(padre_),
          valori{ArrValoreDonna[ply_], ArrValorePedone[ply_], ArrValoreAlfiere[ply_],
                 ArrValoreTorre[ply_], ArrValoreCavallo[ply_], 1, 0} {}

    const int ply;
    const structMossa& padre;
    PezzoUltimoPly propriPezzi[16];
    // In the order of their kinds: queens, rooks, bishops, knights, king,
    // pawns; propriPezzi, or the records kept from the node above (GeneraDa).
    PezzoUltimoPly* pezzi = propriPezzi;
    int nPezzi = 0;
    int n = 0;                 // pseudo-legal moves
    int enPassant = -1;        // the en-passant target, -1 for none
    int arrocchi = 0;          // ESTARRCORTO | ESTARRLUNGO generated
    bool promozioni = false;   // some pawn's push promotes
    int nIllegali = 0;         // the moves found illegal, castling and en passant included
    Insieme presi = 0;         // the other side's pieces some move takes (not en passant)
    unsigned conPrese = 0;     // bit i: piece i takes something (or promotes)
    unsigned conIllegali = 0;  // bit i: piece i has an illegal move
    unsigned conSpeciali = 0;  // bit i: piece i castles or takes en passant
    // The castlings and en passant captures, each with whether its leaf refused it.
    structMossa speciali[4];
    bool specialeIllegale[4];
    int nSpeciali = 0;
    int valori[NUMEROPEZZI + 1];  // what taking each kind is worth at the ply (the king 1, none 0)
};

// The piece lists left as the walk over the generated list of the ply `g`
// (side `Mosso` to move) would leave them.
template <int Mosso>
void RipetiOrdinePrese(const GenerazioneUltimoPly& g);
