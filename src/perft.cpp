// Perft: the legal move paths from a position counted with the program's own
// generation and legality test, and the ply stack driven by hand to do it.
#include "perft.h"

#include <cstring>

#include "eseguimossaannullamossa.h"
#include "foglia.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "ultimoply.h"

int GeneraAlLivello(int ply) {
    lev = ply;
    levm1 = ply - 1;
    return Turno == BIANCO ? GeneraPseudoBianchi() : GeneraPseudoNeri();
}

void EseguiAlLivello(int ply, int i) {
    lev = ply;
    levm1 = ply - 1;
    Z[ply] = i;
    if (Turno == BIANCO) EseguiMossaBianco();
    else EseguiMossaNero();
    Turno ^= 1;
}

void AnnullaAlLivello(int ply) {
    Turno ^= 1;
    lev = ply;
    levm1 = ply - 1;
    if (Turno == BIANCO) TornaIndietroBianco();
    else TornaIndietroNero();
}

namespace {

// Makes move i of ply `ply` and generates the replies; true when the move was legal.
// The move stays made: AnnullaAlLivello takes it back.
bool Esegui(int ply, int i) {
    EseguiAlLivello(ply, i);
    return GeneraAlLivello(ply + 1) == FALSE;
}

// Paths of `depth` plies (>= 1) below ply `ply`, whose list is already generated.
unsigned long long ContaSotto(int ply, int depth) {
    unsigned long long nodi = 0;
    const int nr = NrMosse[ply];
    if (depth == 1) {
        // Only each move's legality is left to find, without making the move
        // (the bit sets were built by Perft).
        lev = ply;
        levm1 = ply - 1;
        return static_cast<unsigned long long>(ContaMosseLegali(Turno, ply));
    }
    if (depth == 2) {
        // Each move made, and the replies counted from the bit sets without
        // a list; the count says too whether the move was legal.
        for (int i = 1; i <= nr; i++) {
            EseguiAlLivello(ply, i);
            const int legali = ContaLegaliUltimoPly(Turno, ply + 1, Mosse[ply][i]);
            if (legali > 0) nodi += static_cast<unsigned long long>(legali);
            AnnullaAlLivello(ply);
        }
        Z[ply] = 0;
        return nodi;
    }
    for (int i = 1; i <= nr; i++) {
        if (Esegui(ply, i)) nodi += ContaSotto(ply + 1, depth - 1);
        AnnullaAlLivello(ply);
    }
    Z[ply] = 0;
    return nodi;
}

// Saves what a count disturbs besides the move lists, and puts it back.
struct StatoConteggio {
    int lev, levm1, turno;
    int z[MAXLEV];
    StatoConteggio() : lev(::lev), levm1(::levm1), turno(Turno) { std::memcpy(z, Z, sizeof z); }
    ~StatoConteggio() {
        ::lev = lev;
        ::levm1 = levm1;
        Turno = turno;
        std::memcpy(Z, z, sizeof z);
    }
};

}  // namespace

unsigned long long Perft(int depth) {
    if (depth <= 0) return 1;
    if (depth > PERFTMAXPROFONDITA) return 0;
    StatoConteggio stato;
    CostruisciInsiemi();
    // The side to move can capture a king: not a position of a game.
    if (GeneraAlLivello(1) != FALSE) return 0;
    return ContaSotto(1, depth);
}

std::vector<PerftRamo> PerftDivisa(int depth) {
    std::vector<PerftRamo> rami;
    if (depth <= 0 || depth > PERFTMAXPROFONDITA) return rami;
    StatoConteggio stato;
    CostruisciInsiemi();
    if (GeneraAlLivello(1) != FALSE) return rami;
    for (int i = 1; i <= NrMosse[1]; i++) {
        if (Esegui(1, i)) {
            const unsigned long long nodi = depth == 1 ? 1 : ContaSotto(2, depth - 1);
            rami.push_back({Mosse[1][i], nodi});
        }
        AnnullaAlLivello(1);
    }
    return rami;
}

