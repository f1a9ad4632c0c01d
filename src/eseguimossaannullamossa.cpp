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

// The piece on `casa` leaves `pezzi`: the last live entry takes its slot and the
// cell of that entry's square gets the slot's index. When the piece is itself
// the last entry it is copied onto its own slot.
inline void TogliDallaLista(int casa, int* pezzi, int& ub) {
    const int indice = IndiceCella(Sc_P_C_CodP[casa]);
    const int ultimo = pezzi[ub];
    int& cellaUltimo = Sc_P_C_CodP[CasaVoce(ultimo)];
    pezzi[indice] = ultimo;
    cellaUltimo = CambiaIndice(cellaUltimo, indice);
    ub--;
}

// Appends the piece of kind `tipo` on `casa` at the end of `pezzi`.
inline void RimettiInLista(int casa, int tipo, int coloreBit, int* pezzi, int& ub) {
    ub++;
    pezzi[ub] = Voce(casa, tipo);
    Sc_P_C_CodP[casa] = Cella(ub, coloreBit | tipo);
}

// The piece on `da` goes to `a`, which must be empty or already emptied.
inline void Sposta(int da, int a, int voce, int* pezzi) {
    const int cella = Sc_P_C_CodP[da];
    pezzi[IndiceCella(cella)] = voce;
    Sc_P_C_CodP[a] = cella;
    Sc_P_C_CodP[da] = CASVUOTO;
}

// The bit sets of the search follow every change of square.
inline void CambiaInsieme(int colore, int tipo, Insieme caselle) {
    InsiemiPezzi[colore][tipo] ^= caselle;
    InsiemiColore[colore] ^= caselle;
}

template <int Colore>
[[gnu::always_inline]] inline void Esegui(const structMossa& m, int livello) {
    using L = Lato<Colore>;
    int* const pezzi = L::Pezzi();
    const int da = m.CasPart;
    const int a = m.CasDest;
    const int tipo = m.CodPMosso;
    const int cellaPresa = Sc_P_C_CodP[a];
    // The positional balance of the new ply.
    const int guadagno = GuadagnoPosizionale<Colore>(*TabellaDellaFase, m, TipoCella(cellaPresa));
    BilancioPly[livello + 1] = BilancioPly[livello] + (Colore == BIANCO ? guadagno : -guadagno);
    if (cellaPresa != CASVUOTO) {
        TogliDallaLista(a, L::PezziNemici(), L::UbNemico());
        CambiaInsieme(L::nemico, TipoCella(cellaPresa), Bit(a));
    }
    Sposta(da, a, Voce(a, tipo), pezzi);
    CambiaInsieme(Colore, tipo, Bit(da) | Bit(a));

    ArrInfoArrocco[livello + 1] = StatoArroccoDopo<Colore>(ArrInfoArrocco[livello], da, a);

    switch (m.EstMossa) {
        case 0:
            break;
        case ESTARRCORTO:
            Sposta(L::torreCortaDa, L::torreCortaA, Voce(L::torreCortaA, PZTORRE), pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreCortaDa) | Bit(L::torreCortaA));
            break;
        case ESTARRLUNGO:
            Sposta(L::torreLungaDa, L::torreLungaA, Voce(L::torreLungaA, PZTORRE), pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreLungaDa) | Bit(L::torreLungaA));
            break;
        case ESTENPASS: {
            // The pawn taken stands behind the target square.
            const int casaPedone = a - L::passo;
            TogliDallaLista(casaPedone, L::PezziNemici(), L::UbNemico());
            Sc_P_C_CodP[casaPedone] = CASVUOTO;
            CambiaInsieme(L::nemico, PZPEDONE, Bit(casaPedone));
            break;
        }
        case ESTPROMDONNA:
        case ESTPROMCAV:
        case ESTPROMTORRE:
        case ESTPROMALFIERE: {
            const int nuovo = PezzoPromosso(m.EstMossa);
            const int k = IndiceCella(Sc_P_C_CodP[a]);
            pezzi[k] = Voce(a, nuovo);
            Sc_P_C_CodP[a] = Cella(k, L::propri | nuovo);
            InsiemiPezzi[Colore][PZPEDONE] ^= Bit(a);
            InsiemiPezzi[Colore][nuovo] ^= Bit(a);
            break;
        }
        default:
            break;
    }
}

// The castling state of ply lev was never changed by the make, so it is left alone.
template <int Colore>
[[gnu::always_inline]] inline void TornaIndietro(const structMossa& m) {
    using L = Lato<Colore>;
    int* const pezzi = L::Pezzi();
    const int da = m.CasPart;
    const int a = m.CasDest;
    pezzi[IndiceCella(Sc_P_C_CodP[a])] = Voce(da, m.CodPMosso);
    Sc_P_C_CodP[da] = Sc_P_C_CodP[a];
    CambiaInsieme(Colore, m.CodPMosso, Bit(da) | Bit(a));

    // The captured piece comes back at the end of its list.
    if (m.CodPCatt != PZVUOTO) {
        RimettiInLista(a, m.CodPCatt, L::avversari, L::PezziNemici(), L::UbNemico());
        CambiaInsieme(L::nemico, m.CodPCatt, Bit(a));
    } else {
        Sc_P_C_CodP[a] = CASVUOTO;
    }

    switch (m.EstMossa) {
        case 0:
            break;
        case ESTARRCORTO:
            Sposta(L::torreCortaA, L::torreCortaDa, Voce(L::torreCortaDa, PZTORRE), pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreCortaDa) | Bit(L::torreCortaA));
            break;
        case ESTARRLUNGO:
            Sposta(L::torreLungaA, L::torreLungaDa, Voce(L::torreLungaDa, PZTORRE), pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreLungaDa) | Bit(L::torreLungaA));
            break;
        case ESTENPASS:
            RimettiInLista(a - L::passo, PZPEDONE, L::avversari, L::PezziNemici(), L::UbNemico());
            CambiaInsieme(L::nemico, PZPEDONE, Bit(a - L::passo));
            break;
        case ESTPROMDONNA:
        case ESTPROMCAV:
        case ESTPROMTORRE:
        case ESTPROMALFIERE: {
            const int k = IndiceCella(Sc_P_C_CodP[da]);
            pezzi[k] = Voce(da, PZPEDONE);
            Sc_P_C_CodP[da] = Cella(k, L::propri | PZPEDONE);
            InsiemiPezzi[Colore][PZPEDONE] ^= Bit(a);
            InsiemiPezzi[Colore][PezzoPromosso(m.EstMossa)] ^= Bit(a);
            break;
        }
        default:
            break;
    }
}

}  // namespace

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
    const int cella = Sc_P_C_CodP[casa];
    const bool nero = (cella & MASCHERACOLORE) == CASCOLORENERO;
    int* pezzi = nero ? ArrPezziNeri : ArrPezziBia;
    const int ub = nero ? UBPezziNeri : UBPezziBia;
    const int k = IndiceCella(cella);
    if (k == ub) return;
    const int ultimo = pezzi[ub];
    int& cellaUltimo = Sc_P_C_CodP[CasaVoce(ultimo)];
    cellaUltimo = CambiaIndice(cellaUltimo, k);
    Sc_P_C_CodP[casa] = CambiaIndice(cella, ub);
    pezzi[ub] = pezzi[k];
    pezzi[k] = ultimo;
}
