// The game: setting it up and playing its moves for good.
#include "partita.h"

#include "eseguimossaannullamossa.h"
#include "ricerca.h"
#include "storiaparita.h"

// clang-format off
static const int InPosizScac[NUMEROCASE] = {
    TORRENERO, CAVALLONERO, ALFIERENERO, DONNANERO, RENERO, ALFIERENERO, CAVALLONERO, TORRENERO,
    PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO, PEDONENERO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO, CASVUOTO,
    PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO, PEDONEBIANCO,
    TORREBIANCO, CAVALLOBIANCO, ALFIEREBIANCO, DONNABIANCO, REBIANCO, ALFIEREBIANCO, CAVALLOBIANCO, TORREBIANCO,
};
// clang-format on

int InizArrPezzi(int PzScac, int Casa) {
    // Anything without white's colour bits ends up in the black list, so the caller has to screen
    // out empty squares first.
    if ((PzScac & MASCHERACOLORE) == CASCOLOREBIANCO) {
        // The counter holds the index of the last piece, not the number of pieces, so it is raised
        // before the store.
        UBPezziBia++;
        ArrPezziBia[UBPezziBia] = (Casa << 4) | (PzScac & 7);
        return UBPezziBia;
    }
    UBPezziNeri++;
    ArrPezziNeri[UBPezziNeri] = (Casa << 4) | (PzScac & 7);
    return UBPezziNeri;
}

void DisponiPartita(const int (&codici)[NUMEROCASE], int turno) {
    ColoreProgramma = VUOTO;
    TurnoPartita = turno;
    for (int i = 0; i < MAXLEV; i++) {
        Z[i] = 0;
        ArrInfoArrocco[i] = 0;
        ArrValMax[i] = -INFINITO;
        ArrOrdPezzCasPart[i] = 0;
    }
    // Pieces enter their lists in square order, a8 first.
    UBPezziBia = -1;
    // With -1 for an empty list, the first piece added gets index 0.
    UBPezziNeri = -1;
    for (int casa = 0; casa < NUMEROCASE; casa++) {
        const int codice = codici[casa];
        if (codice == CASVUOTO) {
            Sc_P_C_CodP[casa] = CASVUOTO;
        } else {
            const int i = InizArrPezzi(codice, casa);
            // Board and list point at each other: the cell holds the list index above the piece
            // code, the list entry the square above the kind. In the standard position the white
            // king on 60 follows eight pawns and four pieces, so its index is 12, its cell 192 |
            // REBIANCO and its entry 960 | kind.
            Sc_P_C_CodP[casa] = (i << 4) | codice;
        }
    }
    StoriaResetPartita();
}

void InizializzaNuovaPartita() { DisponiPartita(InPosizScac, BIANCO); }

void GiocaMossaRadice(int i) {
    // The move functions take no argument; the choice is passed through lev and Z.
    lev = 1;
    Z[1] = i;
    if (TurnoPartita == NERO)
        EseguiMossaNero();
    else
        EseguiMossaBianco();
    StoriaAggiungiMossa(Mosse[1][i], ArrInfoArrocco[2], level);
    // Flipped last, since the choice of side above reads it.
    TurnoPartita ^= 1;
}

void ElencaMosseLegali() {
    level = 2;
    // Set here because DisponiPartita and GiocaMossaRadice update only TurnoPartita.
    Turno = TurnoPartita;
    RicorsioneManager();
}
