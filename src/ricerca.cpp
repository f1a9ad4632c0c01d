// The search: a non-recursive alpha-beta walk over the ply stack.
//
// The loop has three ways on: down (make the next move of the ply), a leaf
// scored, and a ply finished (its value backed up to the move that led to it).
// Each step moves lev, levm1 and Turno together.
#include "ricerca.h"

#include <cstdio>

#include "eseguimossaannullamossa.h"
#include "filedebug.h"
#include "generapseudo.h"
#include "storiaparita.h"
#include "xxx.h"

namespace {

void EseguiPerTurno() {
    if (Turno == NERO)
        EseguiMossaNero();
    else
        EseguiMossaBianco();
}

void TornaIndietroPerTurno() {
    if (Turno == NERO)
        TornaIndietroNero();
    else
        TornaIndietroBianco();
}

int GeneraPerTurno() { return Turno == NERO ? GeneraPseudoNeri() : GeneraPseudoBianchi(); }

int GeneraFogliaPerTurno() { return Turno == NERO ? GeneraFogliaNeri() : GeneraFogliaBianchi(); }

void OrdinaPerTurno() {
    if (Turno == NERO)
        OrdinaNeri();
    else
        OrdinaBianchi();
}

// Makes the next move of ply lev and goes one ply down.
void Scendi() {
    Z[lev]++;
    EseguiPerTurno();
    ContaMosseRicerca++;
    lev++;
    levm1 = lev - 1;
    Turno ^= 1;
}

// Goes one ply up and takes back the move that led down.
void Risali() {
    lev--;
    levm1 = lev - 1;
    Turno ^= 1;
    TornaIndietroPerTurno();
}

// Drops the current move of ply lev: the last of the list takes its place.
void ScartaMossa() {
    Mosse[lev][Z[lev]] = Mosse[lev][NrMosse[lev]];
    NrMosse[lev]--;
    Z[lev]--;
}

// A legal leaf: the best running material the side to move reaches with one
// more move (the leaf generation keeps just that), plus the position. A side
// without a single pseudo-legal move counts as passing: its balance is minus
// that of the move that led here. Then back up one ply.
void ValutaFoglia() {
    valmax = NrMosse[lev] > 0 ? OrdMaxVal : -Mosse[levm1][Z[levm1]].ValoreNodo;
    valmax += ValutaPosizione();
    Risali();
    if (-valmax > ArrValMax[lev]) ArrValMax[lev] = -valmax;
}

// Every move of ply lev (> 1) has been tried: its value goes to the move of the
// parent ply that led here, or, with no move at all, mate or stalemate does.
void ChiudiPly() {
    const int c = lev;
    const int p = c - 1;
    if (NrMosse[c] > 0) {
        if (-ArrValMax[c] > ArrValMax[p]) {
            ArrValMax[p] = -ArrValMax[c];
            ArrOrdPezzCasPart[p] = Mosse[p][Z[p]].CasPart;
        }
        Mosse[p][Z[p]].ValoreNodo = -ArrValMax[c];
    } else if ((Turno == NERO ? ScaccoBianchi() : ScaccoNeri()) != FALSE) {
        // Mate: nothing else at the parent ply needs searching.
        ArrValMax[p] = ArrValoreMatto[p];
        Mosse[p][1] = Mosse[p][Z[p]];
        Mosse[p][1].ValoreNodo = ArrValoreMatto[p];
        NrMosse[p] = 1;
        Z[p] = 1;
        ArrOrdPezzCasPart[p] = Mosse[p][1].CasPart;
    } else {
        const int ValStallo = ValoreStallo[p];
        if (ArrValMax[p] < ValStallo) ArrValMax[p] = ValStallo;
        Mosse[p][Z[p]].ValoreNodo = ValStallo;
    }
    ArrValMax[c] = -INFINITO;

    // The move of ply g that led to p cannot beat the best of its ply: drop it.
    const int g = p - 1;
    if (p > 1 && Z[g] > 1 && -ArrValMax[p] <= ArrValMax[g]) {
        ArrValMax[p] = -INFINITO;
        Risali();
        Z[p] = 0;
        NrMosse[p] = 0;
        CutOff();
        return;
    }
    Risali();
}

// Brings the piece on the ply's ordering square to index 0 of its list.
void OrdinaLista(int* ArrPezzi, int UBPezzi, int CasaPForte) {
    for (int irPezzo = 0; irPezzo <= UBPezzi; irPezzo++) {
        if ((ArrPezzi[irPezzo] >> 4) != CasaPForte) continue;
        const int CasaPI_0 = ArrPezzi[0] >> 4;
        Sc_P_C_CodP[CasaPForte] &= ~0xF0;
        Sc_P_C_CodP[CasaPI_0] = (Sc_P_C_CodP[CasaPI_0] & ~0xF0) | (irPezzo << 4);
        const int tempPezzo = ArrPezzi[0];
        ArrPezzi[0] = ArrPezzi[irPezzo];
        ArrPezzi[irPezzo] = tempPezzo;
        break;
    }
}

}  // namespace

void CutOff() {
    Risali();
    ScartaMossa();
}

void OrdinaBianchi() { OrdinaLista(ArrPezziBia, UBPezziBia, ArrOrdPezzCasPart[lev]); }

void OrdinaNeri() { OrdinaLista(ArrPezziNeri, UBPezziNeri, ArrOrdPezzCasPart[lev]); }

void RicorsioneManager() {
    if (TracciaAttiva()) std::fprintf(fp, "\n\nStart Ricerca level =%d\n", level);
    const int levelm2 = level - 2;
    const int Val = StoriaCapitaleNettolev1(Turno) + ValoreUltimaMossaTevra;
    for (int i = 0; i < MAXLEV; i++) {
        Z[i] = 0;
        ArrValMax[i] = -INFINITO;
        // The square found two plies deeper last time serves this ply now.
        if (i <= MAXLEV - 3) ArrOrdPezzCasPart[i] = ArrOrdPezzCasPart[i + 2];
        ValoreStallo[i] = (i % 2 == 0) ? Val : -Val;
    }
    Mosse[0][0] = StoriaUltimaMossa();
    ArrInfoArrocco[1] = StoriaStausArrocco();
    lev = 1;
    levm1 = 0;
    OrdinaPerTurno();
    GeneraPerTurno();

    for (;;) {
        if (Z[lev] < NrMosse[lev]) {
            Scendi();
            if (lev <= levelm2) OrdinaPerTurno();
            const int illegale = lev < level ? GeneraPerTurno() : GeneraFogliaPerTurno();
            if (illegale != FALSE)
                CutOff();
            else if (lev >= level)
                ValutaFoglia();
            continue;
        }
        if (lev <= 1) {
            Z[lev] = 0;
            return;
        }
        Z[lev] = 0;
        ChiudiPly();
    }
}
