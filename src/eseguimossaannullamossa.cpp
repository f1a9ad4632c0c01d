// Making and taking back the move Mosse[lev][Z[lev]] on the one shared position.
//
// Board cells and list entries point at each other; every step below keeps
// both directions of that link true. A captured piece leaves its list by having
// the last entry moved into its slot, so no list is ever searched.
#include "eseguimossaannullamossa.h"

#include "insiemi.h"
#include "lato.h"
#include "varesterne.h"
#include "xxx.h"

namespace {

// The rook entries castling writes and its take-back restores.
static_assert(Voce(f1, PZTORRE) == 979 && Voce(h1, PZTORRE) == 1011 && Voce(d1, PZTORRE) == 947 &&
              Voce(a1, PZTORRE) == 899 && Voce(f8, PZTORRE) == 83 && Voce(h8, PZTORRE) == 115 &&
              Voce(d8, PZTORRE) == 51 && Voce(a8, PZTORRE) == 3);

}  // namespace

using namespace mossa;

void EseguiMossaBianco() { Esegui<BIANCO>(Mosse[lev][Z[lev]], lev); }
void EseguiMossaNero() { Esegui<NERO>(Mosse[lev][Z[lev]], lev); }
void TornaIndietroBianco() { TornaIndietro<BIANCO>(Mosse[lev][Z[lev]]); }
void TornaIndietroNero() { TornaIndietro<NERO>(Mosse[lev][Z[lev]]); }

void EseguiMossaPly(int colore, const structMossa& m, int livello) {
    if (colore == NERO)
        Esegui<NERO>(m, livello);
    else
        Esegui<BIANCO>(m, livello);
}

void TornaIndietroMossaPly(int colore, const structMossa& m) {
    if (colore == NERO)
        TornaIndietro<NERO>(m);
    else
        TornaIndietro<BIANCO>(m);
}

void PresaInFondoAllaLista(int casa) {
    const bool nero = (Sc_P_C_CodP[casa] & MASCHERACOLORE) == CASCOLORENERO;
    if (nero) InFondo(casa, ArrPezziNeri, UBPezziNeri);
    else InFondo(casa, ArrPezziBia, UBPezziBia);
}
