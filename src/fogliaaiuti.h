// The shared inline helpers of the leaf units (foglia, ultimoply, ordineprese):
// attack sets worked out from the bit sets, the other side's pieces as a
// leaf sees them, a node's attacks and its checks and pins worked out once
// for all its moves, and the one update of a ply's best by a counted leaf.
#pragma once

#include <bit>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "lato.h"
#include "varesterne.h"

// What the pawns `pedoni` of the side `Colore` attack.
template <int Colore>
constexpr Insieme AttacchiPedoni(Insieme pedoni) {
    if constexpr (Colore == BIANCO)
        return ((pedoni & ~COLONNAH) >> 7) | ((pedoni & ~COLONNAA) >> 9);
    else
        return ((pedoni & ~COLONNAA) << 7) | ((pedoni & ~COLONNAH) << 9);
}

// The same, one diagonal at a time: towards the h-file (Verso 0) or the a-file.
template <int Colore, int Verso>
constexpr Insieme AttacchiPedoniVerso(Insieme pedoni) {
    if constexpr (Verso == 0)
        return Colore == BIANCO ? (pedoni & ~COLONNAH) >> 7 : (pedoni & ~COLONNAH) << 9;
    else
        return Colore == BIANCO ? (pedoni & ~COLONNAA) >> 9 : (pedoni & ~COLONNAA) << 7;
}

// The squares one step ahead of them.
template <int Colore>
constexpr Insieme Avanti(Insieme pedoni) {
    return Colore == BIANCO ? pedoni >> 8 : pedoni << 8;
}

inline int Massimo(int a, int b) { return a > b ? a : b; }

// Bit count without the POPCNT instruction, which the baseline lacks.
[[gnu::always_inline]] inline int ContaBit(Insieme x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// What the knights (less those on `tolti`) and the king of `mio` attack: the
// pieces that no blocker stops.
[[gnu::always_inline]] inline Insieme AttacchiFissi(const Insieme* mio, Insieme tolti = 0) {
    Insieme att = 0;
    for (Insieme b = mio[PZCAVALLO] & ~tolti; b; b &= b - 1) att |= Attacchi.cavallo[std::countr_zero(b)];
    for (Insieme b = mio[PZRE]; b; b &= b - 1) att |= Attacchi.re[std::countr_zero(b)];
    return att;
}

// What the knights, king and sliders of `mio` attack with the squares `occupate` taken.
[[gnu::always_inline]] inline Insieme AttacchiPezzi(const Insieme* mio, Insieme occupate) {
    Insieme att = AttacchiFissi(mio);
    for (Insieme b = mio[PZALFIERE] | mio[PZDONNA]; b; b &= b - 1)
        att |= Diagonali(std::countr_zero(b), occupate);
    for (Insieme b = mio[PZTORRE] | mio[PZDONNA]; b; b &= b - 1)
        att |= Ortogonali(std::countr_zero(b), occupate);
    return att;
}

// The other side's pieces are `suo` by kind, and besides them the piece of
// kind `tipoNuovo` on the square `nuovo` (0 for none): the one just moved.
struct Bersagli {
    const Insieme* suo;
    Insieme nuovo;
    int tipoNuovo;
    [[gnu::always_inline]] Insieme Di(int tipo) const {
        return tipo == tipoNuovo ? suo[tipo] | nuovo : suo[tipo];
    }
};

// What the leaf side attacks at a node of the last ply but one, worked out
// once for all the moves of the other side there: knights and king together,
// each slider on its own (a queen twice, once per kind of line), so that a move
// recomputes only the sliders whose attacks hold its from- or to-square.
struct AttacchiNodo {
    Insieme fissi;        // knights and king
    Insieme pedoni;       // pawns
    Insieme scorrevoli;   // every slider's attacks together
    int n;
    int casa[2 * 16];
    bool diagonale[2 * 16];
    Insieme attacco[2 * 16];

    template <int Colore>
    void Prepara() {
        const Insieme* mio = InsiemiPezzi[Colore];
        const Insieme occupate = InsiemiColore[BIANCO] | InsiemiColore[NERO];
        fissi = AttacchiFissi(mio);
        pedoni = AttacchiPedoni<Colore>(mio[PZPEDONE]);
        n = 0;
        scorrevoli = 0;
        for (Insieme b = mio[PZALFIERE] | mio[PZDONNA]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            casa[n] = s;
            diagonale[n] = true;
            attacco[n] = Diagonali(s, occupate);
            scorrevoli |= attacco[n++];
        }
        for (Insieme b = mio[PZTORRE] | mio[PZDONNA]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            casa[n] = s;
            diagonale[n] = false;
            attacco[n] = Ortogonali(s, occupate);
            scorrevoli |= attacco[n++];
        }
    }

    // The sliders' attacks once `da` is left and `a` taken, the slider on `a` (if any) captured.
    [[gnu::always_inline]] Insieme Scorrevoli(int da, int a, Insieme occupate, bool presoScorrevole) const {
        const Insieme cambiate = Bit(da) | Bit(a);
        if (!(scorrevoli & cambiate) && !presoScorrevole) return scorrevoli;
        Insieme att = 0;
        for (int i = 0; i < n; i++) {
            if (casa[i] == a) continue;
            if (attacco[i] & cambiate)
                att |= diagonale[i] ? Diagonali(casa[i], occupate) : Ortogonali(casa[i], occupate);
            else
                att |= attacco[i];
        }
        return att;
    }

    // What the knights, king and sliders of this side (`Colore`) attack once
    // the other side's piece has gone from `da` to `a`, taking the piece of
    // kind `presa` there; `occupate` the squares taken after that move.
    template <int Colore>
    [[gnu::always_inline]] Insieme PezziDopo(int da, int a, int presa, Insieme occupate) const {
        const Insieme f = presa == PZCAVALLO ? AttacchiFissi(InsiemiPezzi[Colore], Bit(a)) : fissi;
        return f | Scorrevoli(da, a, occupate, presa == PZDONNA || presa == PZTORRE || presa == PZALFIERE);
    }

    // Every square this side attacks.
    Insieme Tutte() const { return fissi | pedoni | scorrevoli; }

    // What its pawns attack after that move.
    template <int Colore>
    [[gnu::always_inline]] Insieme PedoniDopo(int a, int presa) const {
        return presa == PZPEDONE ? AttacchiPedoni<Colore>(InsiemiPezzi[Colore][PZPEDONE] ^ Bit(a)) : pedoni;
    }
};

// The value at ply `livello` of the most valuable of the pieces `pezzi` (by
// kind) on the squares `su`; 0 for none.
[[gnu::always_inline]] inline int PresaMigliore(Insieme su, const Insieme* pezzi, int livello) {
    return (su & pezzi[PZDONNA])     ? ArrValoreDonna[livello]
           : (su & pezzi[PZTORRE])   ? ArrValoreTorre[livello]
           : (su & pezzi[PZALFIERE]) ? ArrValoreAlfiere[livello]
           : (su & pezzi[PZCAVALLO]) ? ArrValoreCavallo[livello]
           : (su & pezzi[PZPEDONE])  ? ArrValorePedone[livello]
                                     : 0;
}

// Whether the king of the side `Mosso` stands attacked by the other side
// after its move from `da` to `a`, at a node of the last ply but one: the
// checks and pins of the node worked out once, a move tested in full only when
// it is the king's, or its side is in check, or it leaves a pinned square.
template <int Mosso>
struct LegalitaNodo {
    static constexpr int altro = 1 - Mosso;
    int re;            // the king's square, -1 without a king
    Insieme scacchi = 0;     // the other side's pieces that attack it
    Insieme inchiodati = 0;  // own pieces alone between it and a slider of the other side

    // `attaccate` holds every square the other side attacks (AttacchiNodo's
    // Tutte), or more: a king off it needs no look for checkers.
    void Prepara(Insieme attaccate = ~Insieme{0}) {
        const Insieme* mio = InsiemiPezzi[Mosso];
        const Insieme* suo = InsiemiPezzi[altro];
        if (!mio[PZRE]) {
            re = -1;
            return;
        }
        re = std::countr_zero(mio[PZRE]);
        const Insieme occupate = InsiemiColore[BIANCO] | InsiemiColore[NERO];
        scacchi = (attaccate & Bit(re)) ? Attaccanti(re, occupate, 0) : 0;
        inchiodati = 0;
        const Insieme propri = InsiemiColore[Mosso];
        // A slider seen through one own piece pins it; the piece is the one
        // square both see. Without a slider on the king's lines of the empty
        // board there is nothing to see through.
        const Insieme alfieri = suo[PZALFIERE] | suo[PZDONNA];
        const Insieme torri = suo[PZTORRE] | suo[PZDONNA];
        if (Diagonali(re, 0) & alfieri) {
            const Insieme diag = Diagonali(re, occupate);
            for (Insieme b = Diagonali(re, occupate ^ (diag & propri)) & ~diag & alfieri; b; b &= b - 1)
                inchiodati |= Diagonali(std::countr_zero(b), occupate) & diag & propri;
        }
        if (Ortogonali(re, 0) & torri) {
            const Insieme orto = Ortogonali(re, occupate);
            for (Insieme b = Ortogonali(re, occupate ^ (orto & propri)) & ~orto & torri; b; b &= b - 1)
                inchiodati |= Ortogonali(std::countr_zero(b), occupate) & orto & propri;
        }
    }

    // The other side's pieces, but those on `presi`, that attack the square k.
    [[gnu::always_inline]] static Insieme Attaccanti(int k, Insieme occupate, Insieme presi) {
        const Insieme* suo = InsiemiPezzi[altro];
        const Insieme attaccanti =
            (Diagonali(k, occupate) & (suo[PZALFIERE] | suo[PZDONNA])) |
            (Ortogonali(k, occupate) & (suo[PZTORRE] | suo[PZDONNA])) |
            (Attacchi.cavallo[k] & suo[PZCAVALLO]) | (Attacchi.re[k] & suo[PZRE]) |
            (AttacchiPedoni<Mosso>(Bit(k)) & suo[PZPEDONE]);
        return attaccanti & ~presi;
    }

    // For a move that is neither castling nor en passant.
    [[gnu::always_inline]] bool Illegale(const structMossa& m) const {
        if (re < 0) return false;
        const int da = m.CasPart;
        const int a = m.CasDest;
        const Insieme occupate = ((InsiemiColore[BIANCO] | InsiemiColore[NERO]) ^ Bit(da)) | Bit(a);
        if (m.CodPMosso == PZRE) return Attaccanti(a, occupate, Bit(a)) != 0;
        if (!scacchi && !(inchiodati & Bit(da))) return false;
        return Attaccanti(re, occupate, Bit(a)) != 0;
    }
};

// The square of the piece the move m takes, -1 for none.
inline int CasaPresa(const structMossa& m) {
    if (m.EstMossa == ESTENPASS) return m.CasDest + (m.CasDest < m.CasPart ? 8 : -8);
    return Sc_P_C_CodP[m.CasDest] != CASVUOTO ? m.CasDest : -1;
}

// The make and take-back that did not happen would have left the taken piece last in its list.
inline void PresaInFondo(const structMossa& m) {
    const int casa = CasaPresa(m);
    if (casa >= 0) PresaInFondoAllaLista(casa);
}

// The castlings the side `Colore` may make with the castling word `arrocco`
// and the squares `occupate` taken (ESTARRCORTO, ESTARRLUNGO): the king and
// rook never left home and the squares between them are empty. An attack on
// the king's path is the replies' to find (ArroccoPadreRifiutato).
template <int Colore>
[[gnu::always_inline]] inline int ArrocchiLiberi(int arrocco, Insieme occupate) {
    using L = Lato<Colore>;
    constexpr int r = L::casaInizioRiga;
    int liberi = 0;
    if (!(arrocco & L::bitCorto) && !(occupate & (Bit(r + 5) | Bit(r + 6)))) liberi |= ESTARRCORTO;
    if (!(arrocco & L::bitLungo) && !(occupate & (Bit(r + 1) | Bit(r + 2) | Bit(r + 3)))) liberi |= ESTARRLUNGO;
    return liberi;
}

// Whether the parent move, a castling `arcPadre` of the other side (its
// EstMossa & 3, 0 for none), is refused by the replies of the side `Colore`:
// one of its moves (`raggiunte`, what its pieces reach) lands on a square the
// king left or crossed, or a pawn of its `pedoni` attacks the square the king crossed.
template <int Colore>
[[gnu::always_inline]] inline bool ArroccoPadreRifiutato(int arcPadre, Insieme raggiunte, Insieme pedoni) {
    using L = Lato<Colore>;
    int vietata1, vietata2;
    CaseVietate(arcPadre, Colore, vietata1, vietata2);
    if (vietata1 < 0) return false;
    if (raggiunte & (Bit(vietata1) | Bit(vietata2))) return true;
    return (pedoni & Bit(arcPadre == ESTARRCORTO ? L::pedoneDopoCorto : L::pedoneDopoLungo)) != 0;
}

// The leaf just counted (Foglia) after the move m, whose positional balance is
// `bilancio`: its value for the side `Colore` to move there is the best it
// reaches with one more move (when it has none, it passes: minus the value of
// m) plus the position. The value is left in valmax, as the search's leaf loop
// leaves it, and the ply's best `migliore` is raised to minus it.
template <int Colore>
[[gnu::always_inline]] inline void NotaFoglia(const structMossa& m, int livello, int bilancio, int& migliore) {
    int valore = NrMosse[livello] > 0 ? OrdMaxVal : -m.ValoreNodo;
    valore += Colore == BIANCO ? bilancio : -bilancio;
    valmax = valore;
    if (-valore > migliore) migliore = -valore;
}
