// Making and taking back the move Mosse[lev][Z[lev]].
#pragma once

#include "insiemi.h"
#include "lato.h"
#include "varesterne.h"
#include "xxx.h"

void EseguiMossaBianco();
void EseguiMossaNero();
void TornaIndietroBianco();
void TornaIndietroNero();

// The same for the side `colore` and the move `m` of ply `livello`, given as
// arguments (what the search keeps in registers) instead of read from Turno,
// lev and Z; the take-back needs no ply.
void EseguiMossaPly(int colore, const structMossa& m, int livello);
void TornaIndietroMossaPly(int colore, const structMossa& m);

// Rules of a move shared by its make and by the leaf that counts a move
// without making it (foglia, ultimoply).

// The castling state after a move of the side `Colore` from `da` to `a`:
// leaving the king's or a rook's home square ends those castlings; reaching a
// corner of the other side ends its castling there, whether or not a rook stood on it.
namespace arrocco {

// What a move from the square (da) and to it (a) ends, per square.
struct Perdite {
    int da[NUMEROCASE];
    int a[NUMEROCASE];
};

template <int Colore>
constexpr Perdite TabellaPerdite() {
    constexpr bool b = Colore == BIANCO;
    Perdite t{};
    t.da[b ? h1 : h8] = b ? ARRBIANCOCORTO : ARRNEROCORTO;
    t.da[b ? a1 : a8] = b ? ARRBIANCOLUNGO : ARRNEROLUNGO;
    t.da[b ? e1 : e8] = b ? ARRBIANCOCORTO | ARRBIANCOLUNGO : ARRNEROCORTO | ARRNEROLUNGO;
    t.a[b ? h8 : h1] = b ? ARRNEROCORTO : ARRBIANCOCORTO;
    t.a[b ? a8 : a1] = b ? ARRNEROLUNGO : ARRBIANCOLUNGO;
    return t;
}

template <int Colore>
inline constexpr Perdite perdite = TabellaPerdite<Colore>();

}  // namespace arrocco

template <int Colore>
constexpr int StatoArroccoDopo(int arrocco, int da, int a) {
    return arrocco | arrocco::perdite<Colore>.da[da] | arrocco::perdite<Colore>.a[a];
}

// The kind a promotion of extension `est` makes.
constexpr int PezzoPromosso(int est) {
    return est == ESTPROMDONNA ? PZDONNA : est == ESTPROMCAV ? PZCAVALLO : est == ESTPROMTORRE ? PZTORRE : PZALFIERE;
}

// The kind standing on the move's target after it: the promoted piece, or the one that moved.
constexpr int PezzoArrivato(const structMossa& m) {
    return m.EstMossa & (ESTPROMDONNA | ESTPROMCAV | ESTPROMTORRE | ESTPROMALFIERE) ? PezzoPromosso(m.EstMossa)
                                                                                    : m.CodPMosso;
}

// What the move m of the side `Colore` gains in the positional sums of the
// table `pos` (its own sum less the other's), castling and en passant left
// out: all a plain move or a queen or knight promotion gains. `presa` is the
// kind standing on the target square before the move, PZVUOTO for none.
template <int Colore>
[[gnu::always_inline]] inline int GuadagnoSemplice(const TabellaPosizionale& pos, const structMossa& m, int presa) {
    constexpr int nemico = 1 - Colore;
    const auto& v = pos.Valore;
    const int a = m.CasDest;
    int guadagno = v[Colore][m.CodPMosso][a] - v[Colore][m.CodPMosso][m.CasPart] + v[nemico][presa][a];
    if (m.EstMossa & (ESTPROMDONNA | ESTPROMCAV)) [[unlikely]]
        guadagno += v[Colore][PezzoPromosso(m.EstMossa)][a] - v[Colore][PZPEDONE][a];
    return guadagno;
}

// The same for every move: castling adds its rook's gain, en passant the
// pawn it takes. (A rook or bishop promotion, the opponent's only, gains its
// pawn's step, as it always has.)
template <int Colore>
inline int GuadagnoPosizionale(const TabellaPosizionale& pos, const structMossa& m, int presa) {
    constexpr int nemico = 1 - Colore;
    using L = Lato<Colore>;
    const auto& v = pos.Valore;
    const int a = m.CasDest;
    int guadagno = GuadagnoSemplice<Colore>(pos, m, presa);
    // Most moves are plain: one test instead of the jump.
    if (m.EstMossa != 0) [[unlikely]] switch (m.EstMossa) {
        case ESTARRCORTO:
            guadagno += v[Colore][PZTORRE][L::torreCortaA] - v[Colore][PZTORRE][L::torreCortaDa];
            break;
        case ESTARRLUNGO:
            guadagno += v[Colore][PZTORRE][L::torreLungaA] - v[Colore][PZTORRE][L::torreLungaDa];
            break;
        case ESTENPASS:
            guadagno += v[nemico][PZPEDONE][Colore == BIANCO ? a + 8 : a - 8];
            break;
        default:
            break;
    }
    return guadagno;
}

// The make and take-back themselves, inline for a walk that knows its side.
namespace mossa {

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
[[gnu::always_inline]] inline void EseguiRecord(const structMossa& m, int livello) {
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

    // Most moves are plain: one test instead of the jump.
    if (m.EstMossa != 0) [[unlikely]] switch (m.EstMossa) {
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

template <int Colore>
[[gnu::noinline]] void EseguiEstesa(const structMossa& m, int livello) {
    EseguiRecord<Colore>(m, livello);
}

// Most moves have no extension: made from a copy that says so, every test of
// the extension above folds away; the others are made out of line.
template <int Colore>
[[gnu::always_inline]] inline void Esegui(const structMossa& m, int livello) {
    if (m.EstMossa == 0) [[likely]] {
        structMossa semplice = m;
        semplice.EstMossa = 0;
        EseguiRecord<Colore>(semplice, livello);
    } else {
        EseguiEstesa<Colore>(m, livello);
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

    // Most moves are plain: one test instead of the jump.
    if (m.EstMossa != 0) [[unlikely]] switch (m.EstMossa) {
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

}  // namespace mossa

// Making and taking back a capture leaves the taken piece at the end of its
// list: the piece on `casa` and the last entry of its list `lista` (last index
// `ub`) swap places, cells and entries, as the two would. Already last, it
// stays where it is.
[[gnu::always_inline]] inline void InFondo(int casa, int* lista, int ub) {
    const int cella = Sc_P_C_CodP[casa];
    const int k = IndiceCella(cella);
    const int ultimo = lista[ub];
    int& cellaUltimo = Sc_P_C_CodP[CasaVoce(ultimo)];
    cellaUltimo = CambiaIndice(cellaUltimo, k);
    Sc_P_C_CodP[casa] = CambiaIndice(cella, ub);
    lista[ub] = lista[k];
    lista[k] = ultimo;
}

// The same for a piece of either colour, its list found from its cell.
void PresaInFondoAllaLista(int casa);
