// Making and taking back the move Mosse[lev][Z[lev]] on the one shared position.
//
// Board cells and list entries point at each other; every step below keeps
// both directions of that link true. A captured piece leaves its list by having
// the last entry moved into its slot, so no list is ever searched.
#include "eseguimossaannullamossa.h"

#include "generapseudo.h"
#include "varesterne.h"
#include "xxx.h"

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
    const int vecchia = cellaUltimo;
    pezzi[indiceBits >> 4] = ultimo;
    cellaUltimo = (vecchia & ~0xF0) | indiceBits;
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
    const int cella = Sc_P_C_CodP[da];
    pezzi[cella >> 4] = voce;
    Sc_P_C_CodP[a] = cella;
    Sc_P_C_CodP[da] = CASVUOTO;
}

// The bit sets of the search follow every change of square.
inline void CambiaInsieme(int colore, int tipo, Insieme caselle) {
    InsiemiPezzi[colore][tipo] ^= caselle;
    InsiemiColore[colore] ^= caselle;
}

// What differs between the colours.
template <int Colore>
struct Lato {
    static constexpr int nemico = 1 - Colore;
    static constexpr int bitColore = Colore == BIANCO ? CASCOLOREBIANCO : CASCOLORENERO;
    static constexpr int bitNemico = Colore == BIANCO ? CASCOLORENERO : CASCOLOREBIANCO;
    static constexpr int passo = Colore == BIANCO ? DIREZIONEBIANCO : DIREZIONENERO;
    // The rook's squares and list entries when castling and taking it back.
    static constexpr int torreCortaDa = Colore == BIANCO ? h1 : h8;
    static constexpr int torreCortaA = Colore == BIANCO ? f1 : f8;
    static constexpr int torreLungaDa = Colore == BIANCO ? a1 : a8;
    static constexpr int torreLungaA = Colore == BIANCO ? d1 : d8;
    static constexpr int voceTorreCortaA = Colore == BIANCO ? TORREBIANCAF1 : TORRENERAF8;
    static constexpr int voceTorreCortaDa = Colore == BIANCO ? TORREBIANCAH1 : TORRENERAH8;
    static constexpr int voceTorreLungaA = Colore == BIANCO ? TORREBIANCAD1 : TORRENERAD8;
    static constexpr int voceTorreLungaDa = Colore == BIANCO ? TORREBIANCAA1 : TORRENERAA8;
    static int* Pezzi() { return Colore == BIANCO ? ArrPezziBia : ArrPezziNeri; }
    static int* PezziNemici() { return Colore == BIANCO ? ArrPezziNeri : ArrPezziBia; }
    static int& UbNemico() { return Colore == BIANCO ? UBPezziNeri : UBPezziBia; }
};

constexpr Insieme Bit(int casa) { return Insieme{1} << casa; }

constexpr int PezzoPromosso(int est) {
    return est == ESTPROMDONNA ? PZDONNA : est == ESTPROMCAV ? PZCAVALLO : est == ESTPROMTORRE ? PZTORRE : PZALFIERE;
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
    const int guadagno = GuadagnoPosizionale<Colore>(*TabellaDellaFase, m, cellaPresa & 7);
    BilancioPly[livello + 1] = BilancioPly[livello] + (Colore == BIANCO ? guadagno : -guadagno);
    if (cellaPresa != CASVUOTO) {
        TogliDallaLista(a, L::PezziNemici(), L::UbNemico());
        CambiaInsieme(L::nemico, cellaPresa & 7, Bit(a));
    }
    Sposta(da, a, (a << 4) | tipo, pezzi);
    CambiaInsieme(Colore, tipo, Bit(da) | Bit(a));

    ArrInfoArrocco[livello + 1] = StatoArroccoDopo<Colore>(ArrInfoArrocco[livello], da, a);

    switch (m.EstMossa) {
        case 0:
            break;
        case ESTARRCORTO:
            Sposta(L::torreCortaDa, L::torreCortaA, L::voceTorreCortaA, pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreCortaDa) | Bit(L::torreCortaA));
            break;
        case ESTARRLUNGO:
            Sposta(L::torreLungaDa, L::torreLungaA, L::voceTorreLungaA, pezzi);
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
            const int k = Sc_P_C_CodP[a] >> 4;
            pezzi[k] = (a << 4) | nuovo;
            Sc_P_C_CodP[a] = (k << 4) | L::bitColore | nuovo;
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
    pezzi[Sc_P_C_CodP[a] >> 4] = (da << 4) | m.CodPMosso;
    Sc_P_C_CodP[da] = Sc_P_C_CodP[a];
    CambiaInsieme(Colore, m.CodPMosso, Bit(da) | Bit(a));

    // The captured piece comes back at the end of its list.
    if (m.CodPCatt != PZVUOTO) {
        RimettiInLista(a, m.CodPCatt, L::bitNemico, L::PezziNemici(), L::UbNemico());
        CambiaInsieme(L::nemico, m.CodPCatt, Bit(a));
    } else {
        Sc_P_C_CodP[a] = CASVUOTO;
    }

    switch (m.EstMossa) {
        case 0:
            break;
        case ESTARRCORTO:
            Sposta(L::torreCortaA, L::torreCortaDa, L::voceTorreCortaDa, pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreCortaDa) | Bit(L::torreCortaA));
            break;
        case ESTARRLUNGO:
            Sposta(L::torreLungaA, L::torreLungaDa, L::voceTorreLungaDa, pezzi);
            CambiaInsieme(Colore, PZTORRE, Bit(L::torreLungaDa) | Bit(L::torreLungaA));
            break;
        case ESTENPASS:
            RimettiInLista(a - L::passo, PZPEDONE, L::bitNemico, L::PezziNemici(), L::UbNemico());
            CambiaInsieme(L::nemico, PZPEDONE, Bit(a - L::passo));
            break;
        case ESTPROMDONNA:
        case ESTPROMCAV:
        case ESTPROMTORRE:
        case ESTPROMALFIERE: {
            const int k = Sc_P_C_CodP[da] >> 4;
            pezzi[k] = (da << 4) | PZPEDONE;
            Sc_P_C_CodP[da] = (k << 4) | L::bitColore | PZPEDONE;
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
    const int k = cella >> 4;
    if (k == ub) return;
    const int ultimo = pezzi[ub];
    int& cellaUltimo = Sc_P_C_CodP[ultimo >> 4];
    cellaUltimo = (cellaUltimo & ~0xF0) | (k << 4);
    Sc_P_C_CodP[casa] = (cella & ~0xF0) | (ub << 4);
    pezzi[ub] = pezzi[k];
    pezzi[k] = ultimo;
}
