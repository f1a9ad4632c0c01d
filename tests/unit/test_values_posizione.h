// Positions for the unit tests, set up by the program's own game set-up
// (DisponiPartita). The standard position comes from InizializzaNuovaPartita.
#pragma once

#include <initializer_list>

#include "eseguimossaannullamossa.h"
#include "partita.h"
#include "varesterne.h"

namespace posizione_test {

struct Pezzo {
    int codice;  // piece code, colour bit included
    int casa;
};

// A game with just these pieces, TurnoPartita to move.
inline void Disponi(std::initializer_list<Pezzo> pezzi) {
    int codici[NUMEROCASE];
    for (int& c : codici) c = CASVUOTO;
    for (const Pezzo& p : pezzi) codici[p.casa] = p.codice;
    DisponiPartita(codici, TurnoPartita);
}

// Makes `mossa` on the board with the program's own make, for the side in
// Turno, at ply 1 (no legality test: the tests choose their moves).
inline void FaiMossa(const structMossa& mossa) {
    lev = 1;
    Mosse[1][1] = mossa;
    Z[1] = 1;
    if (Turno == BIANCO) EseguiMossaBianco();
    else EseguiMossaNero();
}

}  // namespace posizione_test
