// What differs between the two colours, for the code written once on the colour.
#pragma once

#include "varesterne.h"

constexpr int RIGAPARTENZAPEDONEBIANCO = 6;
constexpr int RIGAPARTENZAPEDONENERO = 1;
constexpr int RIGAARRIVOBIANCO = 0;
constexpr int RIGAARRIVONERO = 7;

template <int Colore>
struct Lato {
    static constexpr bool bianco = Colore == BIANCO;
    static constexpr int nemico = 1 - Colore;
    // The colour bits of a cell: own pieces, the other side's.
    static constexpr int propri = bianco ? CASCOLOREBIANCO : CASCOLORENERO;
    static constexpr int avversari = bianco ? CASCOLORENERO : CASCOLOREBIANCO;
    static constexpr int passo = bianco ? DIREZIONEBIANCO : DIREZIONENERO;
    // Rows (riga*) are numbers 0 to 7 from the top, a8's row 0; squares (casa*) are squares.
    // The side's seventh rank: a push from here promotes.
    static constexpr int rigaSettima = bianco ? 1 : 6;
    static constexpr int rigaDoppioPasso = bianco ? RIGAPARTENZAPEDONEBIANCO : RIGAPARTENZAPEDONENERO;
    static constexpr int rigaArrivo = bianco ? RIGAARRIVOBIANCO : RIGAARRIVONERO;
    // The pawn that attacks the empty square the other king left or crossed castling.
    static constexpr int pedoneDopoCorto = bianco ? d7 : d2;
    static constexpr int pedoneDopoLungo = bianco ? f7 : f2;
    // Capture targets in generation order: white takes towards the h-file
    // first, black towards the a-file; each with the column it cannot leave from.
    static constexpr int presa1 = bianco ? -7 : 7;
    static constexpr int colonnaSenzaPresa1 = bianco ? 7 : 0;
    static constexpr int presa2 = bianco ? -9 : 9;
    static constexpr int colonnaSenzaPresa2 = bianco ? 0 : 7;
    // Its castlings in the castling word.
    static constexpr int bitCorto = bianco ? ARRBIANCOCORTO : ARRNEROCORTO;
    static constexpr int bitLungo = bianco ? ARRBIANCOLUNGO : ARRNEROLUNGO;
    static constexpr int casaInizioRiga = bianco ? a1 : a8;  // the home row's first square
    // King and rooks at home, and where castling takes the rooks.
    static constexpr int casaRe = casaInizioRiga + 4;
    static constexpr int torreCortaDa = casaInizioRiga + 7;
    static constexpr int torreCortaA = casaInizioRiga + 5;
    static constexpr int torreLungaDa = casaInizioRiga;
    static constexpr int torreLungaA = casaInizioRiga + 3;
    static int* Pezzi() { return bianco ? ArrPezziBia : ArrPezziNeri; }
    static int& Ub() { return bianco ? UBPezziBia : UBPezziNeri; }
    static int* PezziNemici() { return bianco ? ArrPezziNeri : ArrPezziBia; }
    static int& UbNemico() { return bianco ? UBPezziNeri : UBPezziBia; }
};
