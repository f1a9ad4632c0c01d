// Positions for the unit tests, built the way a new game builds its board:
// squares visited from a8 to h1, each piece appended to its colour's list.
// The standard position comes from InizializzaNuovaPartita itself.
#pragma once

#include <initializer_list>

#include "varesterne.h"

namespace posizione_test {

struct Pezzo {
    int codice;  // piece code, colour bit included
    int casa;
};

// Board and lists holding just these pieces.
inline void Disponi(std::initializer_list<Pezzo> pezzi) {
    int codici[NUMEROCASE];
    for (int& c : codici) c = CASVUOTO;
    for (const Pezzo& p : pezzi) codici[p.casa] = p.codice;
    UBPezziBia = UBPezziNeri = -1;
    for (int casa = 0; casa < NUMEROCASE; casa++) {
        const int codice = codici[casa];
        if (codice == CASVUOTO) {
            Sc_P_C_CodP[casa] = CASVUOTO;
            continue;
        }
        int indice;
        if ((codice & MASCHERACOLORE) == CASCOLOREBIANCO) {
            indice = ++UBPezziBia;
            ArrPezziBia[indice] = (casa << 4) | (codice & 7);
        } else {
            indice = ++UBPezziNeri;
            ArrPezziNeri[indice] = (casa << 4) | (codice & 7);
        }
        Sc_P_C_CodP[casa] = (indice << 4) | codice;
    }
}

// Takes the piece on `casa` off the board the way a capture does: the last live
// entry of its list fills the hole.
inline void TogliPezzo(int casa) {
    const int cella = Sc_P_C_CodP[casa];
    const int indice = cella >> 4;
    const bool bianco = (cella & MASCHERACOLORE) == CASCOLOREBIANCO;
    int* lista = bianco ? ArrPezziBia : ArrPezziNeri;
    int& ub = bianco ? UBPezziBia : UBPezziNeri;
    const int ultimo = lista[ub];
    lista[indice] = ultimo;
    Sc_P_C_CodP[ultimo >> 4] = (indice << 4) | (Sc_P_C_CodP[ultimo >> 4] & 15);
    ub--;
    Sc_P_C_CodP[casa] = CASVUOTO;
}

}  // namespace posizione_test
