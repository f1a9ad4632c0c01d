// Attack tests on the board: does a side attack the other side's king? They
// tell checkmate from stalemate in the search, and check whether a position
// is playable in the FEN loader and the front ends.
#pragma once

#include "varesterne.h"

using FncPezzo = int (*)();

// Indexed by piece kind: TRUE when the piece of kind PzPezzoMosso on
// CasaPartenza attacks the other side's king.
extern const FncPezzo fscb[NUMEROPEZZI];
extern const FncPezzo fscn[NUMEROPEZZI];

// TRUE when a white (black) piece attacks the black (white) king.
int ScaccoBianchi();
int ScaccoNeri();
int ScaccoDonnaBianco();
int ScaccoPedoneBianco();
int ScaccoAlfiereBianco();
int ScaccoTorreBianco();
int ScaccoCavalloBianco();
int ScaccoDonnaNero();
int ScaccoPedoneNero();
int ScaccoAlfiereNero();
int ScaccoTorreNero();
int ScaccoCavalloNero();
int ScaccoReRetFalse();
