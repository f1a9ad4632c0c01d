// Making and taking back the move Mosse[lev][Z[lev]].
#pragma once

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
template <int Colore>
constexpr int StatoArroccoDopo(int arrocco, int da, int a) {
    constexpr bool b = Colore == BIANCO;
    constexpr int corto = b ? ARRBIANCOCORTO : ARRNEROCORTO;
    constexpr int lungo = b ? ARRBIANCOLUNGO : ARRNEROLUNGO;
    constexpr int cortoNemico = b ? ARRNEROCORTO : ARRBIANCOCORTO;
    constexpr int lungoNemico = b ? ARRNEROLUNGO : ARRBIANCOLUNGO;
    if (da == (b ? h1 : h8)) arrocco |= corto;
    else if (da == (b ? a1 : a8)) arrocco |= lungo;
    else if (da == (b ? e1 : e8)) arrocco |= corto | lungo;
    if (a == (b ? h8 : h1)) arrocco |= cortoNemico;
    else if (a == (b ? a8 : a1)) arrocco |= lungoNemico;
    return arrocco;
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
    switch (m.EstMossa) {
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

// Making and taking back a capture leaves the taken piece at the end of its
// list: the piece on `casa` (of either colour) and the last entry of its list
// swap places, cells and entries, as the two would.
void PresaInFondoAllaLista(int casa);
