// Making and taking back the move Mosse[lev][Z[lev]] on the one shared position.
//
// Board cells and list entries point at each other; every step below keeps
// both directions of that link true. A captured piece leaves its list by having
// the last entry moved into its slot, so no list is ever searched.
#include "eseguimossaannullamossa.h"

#include "varesterne.h"

namespace {

// Rook entries (square << 4 | rook) written when castling and taking it back.
constexpr int TORREBIANCAF1 = (f1 << 4) | PZTORRE;  // 979
constexpr int TORREBIANCAH1 = (h1 << 4) | PZTORRE;  // 1011
constexpr int TORREBIANCAD1 = (d1 << 4) | PZTORRE;  // 947
constexpr int TORREBIANCAA1 = (a1 << 4) | PZTORRE;  // 899
constexpr int TORRENERAF8 = (f8 << 4) | PZTORRE;    // 83
constexpr int TORRENERAH8 = (h8 << 4) | PZTORRE;    // 115
constexpr int TORRENERAD8 = (d8 << 4) | PZTORRE;    // 51
constexpr int TORRENERAA8 = (a8 << 4) | PZTORRE;    // 3
static_assert(TORREBIANCAF1 == 979 && TORREBIANCAH1 == 1011 && TORREBIANCAD1 == 947 &&
              TORREBIANCAA1 == 899 && TORRENERAF8 == 83 && TORRENERAH8 == 115 &&
              TORRENERAD8 == 51 && TORRENERAA8 == 3);

// The piece on `casa` leaves `pezzi`: the last live entry takes its slot and the
// cell of that entry's square gets the slot's index. When the piece is itself
// the last entry it is copied onto its own slot.
inline void TogliDallaLista(int casa, int* pezzi, int& ub) {
    const int indiceBits = Sc_P_C_CodP[casa] & 0xF0;
    const int ultimo = pezzi[ub];
    int& cellaUltimo = Sc_P_C_CodP[ultimo >> 4];
    cellaUltimo = (cellaUltimo & ~0xF0) | indiceBits;
    pezzi[indiceBits >> 4] = ultimo;
    ub--;
}

// Appends the piece of kind `tipo` on `casa` at the end of `pezzi`.
inline void RimettiInLista(int casa, int tipo, int coloreBit, int* pezzi, int& ub) {
    ub++;
    pezzi[ub] = (casa << 4) | tipo;
    Sc_P_C_CodP[casa] = (ub << 4) | coloreBit | tipo;
}

// The piece on `da` goes to `a`, which must be empty or already emptied.
inline void Sposta(int da, int a, int voce, int* pezzi) {
    pezzi[Sc_P_C_CodP[da] >> 4] = voce;
    Sc_P_C_CodP[a] = Sc_P_C_CodP[da];
    Sc_P_C_CodP[da] = CASVUOTO;
}

}  // namespace

void EseguiMossaBianco() {
    const structMossa& m = Mosse[lev][Z[lev]];
    if (Sc_P_C_CodP[m.CasDest] != CASVUOTO) TogliDallaLista(m.CasDest, ArrPezziNeri, UBPezziNeri);

    Sposta(m.CasPart, m.CasDest, (m.CasDest << 4) | m.CodPMosso, ArrPezziBia);

    int arrocco = ArrInfoArrocco[lev];
    if (m.CasPart == h1) arrocco |= 1;
    else if (m.CasPart == a1) arrocco |= 2;
    else if (m.CasPart == e1) arrocco |= 3;
    // A move onto a black corner ends that castling whether or not a rook stood there.
    if (m.CasDest == h8) arrocco |= 4;
    else if (m.CasDest == a8) arrocco |= 8;
    ArrInfoArrocco[lev + 1] = arrocco;

    switch (m.EstMossa) {
        case ESTARRCORTO:
            Sposta(h1, f1, TORREBIANCAF1, ArrPezziBia);
            break;
        case ESTARRLUNGO:
            Sposta(a1, d1, TORREBIANCAD1, ArrPezziBia);
            break;
        case ESTENPASS: {
            const int casaPedone = m.CasDest + 8;
            TogliDallaLista(casaPedone, ArrPezziNeri, UBPezziNeri);
            Sc_P_C_CodP[casaPedone] = CASVUOTO;
            break;
        }
        case ESTPROMDONNA: {
            const int k = Sc_P_C_CodP[m.CasDest] >> 4;
            ArrPezziBia[k] = (m.CasDest << 4) | PZDONNA;
            Sc_P_C_CodP[m.CasDest] = (k << 4) | DONNABIANCO;
            break;
        }
        case ESTPROMCAV: {
            const int k = Sc_P_C_CodP[m.CasDest] >> 4;
            ArrPezziBia[k] = (m.CasDest << 4) | PZCAVALLO;
            Sc_P_C_CodP[m.CasDest] = (k << 4) | CAVALLOBIANCO;
            break;
        }
        default:
            break;
    }
}

void EseguiMossaNero() {
    const structMossa& m = Mosse[lev][Z[lev]];
    if (Sc_P_C_CodP[m.CasDest] != CASVUOTO) TogliDallaLista(m.CasDest, ArrPezziBia, UBPezziBia);

    Sposta(m.CasPart, m.CasDest, (m.CasDest << 4) | m.CodPMosso, ArrPezziNeri);

    int arrocco = ArrInfoArrocco[lev];
    if (m.CasPart == h8) arrocco |= 4;
    else if (m.CasPart == a8) arrocco |= 8;
    else if (m.CasPart == e8) arrocco |= 12;
    if (m.CasDest == h1) arrocco |= 1;
    else if (m.CasDest == a1) arrocco |= 2;
    ArrInfoArrocco[lev + 1] = arrocco;

    switch (m.EstMossa) {
        case ESTARRCORTO:
            Sposta(h8, f8, TORRENERAF8, ArrPezziNeri);
            break;
        case ESTARRLUNGO:
            Sposta(a8, d8, TORRENERAD8, ArrPezziNeri);
            break;
        case ESTENPASS: {
            const int casaPedone = m.CasDest - 8;
            TogliDallaLista(casaPedone, ArrPezziBia, UBPezziBia);
            Sc_P_C_CodP[casaPedone] = CASVUOTO;
            break;
        }
        case ESTPROMDONNA: {
            const int k = Sc_P_C_CodP[m.CasDest] >> 4;
            ArrPezziNeri[k] = (m.CasDest << 4) | PZDONNA;
            Sc_P_C_CodP[m.CasDest] = (k << 4) | DONNANERO;
            break;
        }
        case ESTPROMCAV: {
            const int k = Sc_P_C_CodP[m.CasDest] >> 4;
            ArrPezziNeri[k] = (m.CasDest << 4) | PZCAVALLO;
            Sc_P_C_CodP[m.CasDest] = (k << 4) | CAVALLONERO;
            break;
        }
        default:
            break;
    }
}

// The castling state of ply lev was never changed by the make, so it is left alone.
void TornaIndietroBianco() {
    const structMossa& m = Mosse[lev][Z[lev]];
    ArrPezziBia[Sc_P_C_CodP[m.CasDest] >> 4] = (m.CasPart << 4) | m.CodPMosso;
    Sc_P_C_CodP[m.CasPart] = Sc_P_C_CodP[m.CasDest];

    // The captured piece comes back at the end of its list.
    if (m.CodPCatt != PZVUOTO)
        RimettiInLista(m.CasDest, m.CodPCatt, CASCOLORENERO, ArrPezziNeri, UBPezziNeri);
    else
        Sc_P_C_CodP[m.CasDest] = CASVUOTO;

    switch (m.EstMossa) {
        case ESTARRCORTO:
            Sposta(f1, h1, TORREBIANCAH1, ArrPezziBia);
            break;
        case ESTARRLUNGO:
            Sposta(d1, a1, TORREBIANCAA1, ArrPezziBia);
            break;
        case ESTENPASS:
            RimettiInLista(m.CasDest + 8, PZPEDONE, CASCOLORENERO, ArrPezziNeri, UBPezziNeri);
            break;
        case ESTPROMDONNA:
        case ESTPROMCAV: {
            const int k = Sc_P_C_CodP[m.CasPart] >> 4;
            ArrPezziBia[k] = (m.CasPart << 4) | PZPEDONE;
            Sc_P_C_CodP[m.CasPart] = (k << 4) | PEDONEBIANCO;
            break;
        }
        default:
            break;
    }
}

void TornaIndietroNero() {
    const structMossa& m = Mosse[lev][Z[lev]];
    ArrPezziNeri[Sc_P_C_CodP[m.CasDest] >> 4] = (m.CasPart << 4) | m.CodPMosso;
    Sc_P_C_CodP[m.CasPart] = Sc_P_C_CodP[m.CasDest];

    if (m.CodPCatt != PZVUOTO)
        RimettiInLista(m.CasDest, m.CodPCatt, CASCOLOREBIANCO, ArrPezziBia, UBPezziBia);
    else
        Sc_P_C_CodP[m.CasDest] = CASVUOTO;

    switch (m.EstMossa) {
        case ESTARRCORTO:
            Sposta(f8, h8, TORRENERAH8, ArrPezziNeri);
            break;
        case ESTARRLUNGO:
            Sposta(d8, a8, TORRENERAA8, ArrPezziNeri);
            break;
        case ESTENPASS:
            RimettiInLista(m.CasDest - 8, PZPEDONE, CASCOLOREBIANCO, ArrPezziBia, UBPezziBia);
            break;
        case ESTPROMDONNA:
        case ESTPROMCAV: {
            const int k = Sc_P_C_CodP[m.CasPart] >> 4;
            ArrPezziNeri[k] = (m.CasPart << 4) | PZPEDONE;
            Sc_P_C_CodP[m.CasPart] = (k << 4) | PEDONENERO;
            break;
        }
        default:
            break;
    }
}
