// Leaf plies, counted from the bit sets without a move list.
//
// The moves of a leaf ply are never made: the search reads only whether the
// parent move was legal, whether there is any move, and the best value. All
// three come from the attack sets of the side's pieces, without walking a
// move: the targets of its moves are the squares its pieces attack that hold
// no piece of its own, the pawns' captures, pushes, en passant and castling.
// A refusal anywhere refuses the whole ply, and the best value is a maximum,
// so the order of the moves never mattered here.
#include "foglia.h"

#include <bit>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "insiemi.h"
#include "lato.h"

namespace {

template <int Colore>
constexpr Insieme AttacchiPedoni(Insieme pedoni) {
    if constexpr (Colore == BIANCO)
        return ((pedoni & ~COLONNAH) >> 7) | ((pedoni & ~COLONNAA) >> 9);
    else
        return ((pedoni & ~COLONNAA) << 7) | ((pedoni & ~COLONNAH) << 9);
}

template <int Colore>
constexpr Insieme Avanti(Insieme pedoni) {
    return Colore == BIANCO ? pedoni >> 8 : pedoni << 8;
}

inline int Massimo(int a, int b) { return a > b ? a : b; }

// What the knights (less those on `tolti`) and the king of `mio` attack: the
// pieces that no blocker stops.
[[gnu::always_inline]] inline Insieme AttacchiFissi(const Insieme* mio, Insieme tolti = 0) {
    Insieme att = 0;
    for (Insieme b = mio[PZCAVALLO] & ~tolti; b; b &= b - 1) att |= Attacchi.cavallo[std::countr_zero(b)];
    for (Insieme b = mio[PZRE]; b; b &= b - 1) att |= Attacchi.re[std::countr_zero(b)];
    return att;
}

// The leaf of the side `Colore` in the position given by the bit sets: its
// own (mio, propri) and the other side's (suo, avversari), its castling state.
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

// The leaf of the side `Colore`: `att` what its knights, king and sliders
// attack, `pedoni` its pawns, `conRe` whether it has a king; `bersagli` the
// other side's pieces, `propri` and `avversari` the squares of each side.
template <int Colore>
[[gnu::always_inline]] inline int Foglia(Insieme att, Insieme pedoni, bool conRe,
                                         const Bersagli& bersagli, Insieme propri,
                                         Insieme avversari, int arrocco, int livello,
                                         const structMossa& padre, int turno) {
    using L = Lato<Colore>;
    constexpr Insieme rigaArrivo = Colore == BIANCO ? RIGA0 : RIGA7;

    NrMosse[livello] = 0;
    const Insieme occupate = propri | avversari;
    att &= ~propri;
    const Insieme attPedoni = AttacchiPedoni<Colore>(pedoni);
    const Insieme catture = (att & avversari) | (attPedoni & avversari);

    // A move onto the king: the parent move left it capturable.
    if (catture & bersagli.Di(PZRE)) return TRUE;

    const Insieme spinte = Avanti<Colore>(pedoni) & ~occupate;
    const int arcPadre = padre.EstMossa & 3;
    if (arcPadre != 0) [[unlikely]] {
        int vietata1, vietata2;
        CaseVietate(arcPadre, turno, vietata1, vietata2);
        if (vietata1 >= 0) {
            const Insieme vietate = Bit(vietata1) | Bit(vietata2);
            if ((att | catture | spinte) & vietate) return TRUE;
            const int pedoneVietato =
                arcPadre == ESTARRCORTO ? L::pedoneDopoCorto : L::pedoneDopoLungo;
            if (pedoni & Bit(pedoneVietato)) return TRUE;
        }
    }

    int massimo = -INFINITO;
    bool mossa = false;
    // Quiet moves and plain pushes are worth nothing.
    if ((att & ~occupate) | (spinte & ~rigaArrivo)) {
        mossa = true;
        massimo = 0;
    }
    if (catture) {
        mossa = true;
        if (catture & bersagli.Di(PZDONNA)) massimo = Massimo(massimo, ArrValoreDonna[livello]);
        if (catture & bersagli.Di(PZTORRE)) massimo = Massimo(massimo, ArrValoreTorre[livello]);
        if (catture & bersagli.Di(PZALFIERE)) massimo = Massimo(massimo, ArrValoreAlfiere[livello]);
        if (catture & bersagli.Di(PZCAVALLO)) massimo = Massimo(massimo, ArrValoreCavallo[livello]);
        if (catture & bersagli.Di(PZPEDONE)) massimo = Massimo(massimo, ArrValorePedone[livello]);
    }
    // Promotions, by a push or with a capture.
    const Insieme promozioni = (spinte | (attPedoni & avversari)) & rigaArrivo;
    if (promozioni) [[unlikely]] {
        mossa = true;
        const int promozione = Massimo(ArrValorePedPromC[livello], ArrValorePedPromD[livello]);
        for (Insieme b = promozioni; b; b &= b - 1) {
            const Insieme t = b & -b;
            // What stands on the target (the king was refused above).
            const int presa = (bersagli.Di(PZDONNA) & t)     ? ArrValoreDonna[livello]
                              : (bersagli.Di(PZTORRE) & t)   ? ArrValoreTorre[livello]
                              : (bersagli.Di(PZALFIERE) & t) ? ArrValoreAlfiere[livello]
                              : (bersagli.Di(PZCAVALLO) & t) ? ArrValoreCavallo[livello]
                              : (bersagli.Di(PZPEDONE) & t)  ? ArrValorePedone[livello]
                                                     : 0;
            massimo = Massimo(massimo, promozione + presa);
        }
    }
    // En passant right after the other side's double step across the square.
    if (padre.CodPMosso == PZPEDONE && padre.CasDest - padre.CasPart == -2 * L::passo) {
        const int a = padre.CasPart - L::passo;
        if (a >= 0 && a < NUMEROCASE && (attPedoni & ~avversari & Bit(a))) {
            mossa = true;
            massimo = Massimo(massimo, ArrValorePedone[livello]);
        }
    }
    // Castling, for a king of this side (whatever square it stands on).
    if (conRe) {
        constexpr int r = L::rigaCasa;
        if ((!(arrocco & L::bitCorto) && !(occupate & (Bit(r + 5) | Bit(r + 6)))) ||
            (!(arrocco & L::bitLungo) && !(occupate & (Bit(r + 1) | Bit(r + 2) | Bit(r + 3))))) {
            mossa = true;
            massimo = Massimo(massimo, VALOREARROCCO);
        }
    }
    if (!mossa) return FALSE;
    NrMosse[livello] = 1;
    OrdMaxVal = massimo - padre.ValoreNodo;
    return FALSE;
}

template <int Colore>
int GeneraFoglia(int livello, const structMossa& padre, int turno) {
    constexpr int nemico = 1 - Colore;
    const Insieme* mio = InsiemiPezzi[Colore];
    const Insieme occupate = InsiemiColore[Colore] | InsiemiColore[nemico];
    return Foglia<Colore>(AttacchiPezzi(mio, occupate), mio[PZPEDONE], mio[PZRE] != 0,
                          Bersagli{InsiemiPezzi[nemico], 0, PZVUOTO}, InsiemiColore[Colore],
                          InsiemiColore[nemico], ArrInfoArrocco[livello], livello, padre, turno);
}

// The leaf that the move m of the other side leads to, without making m: the
// bit sets, castling state and positional balance of the leaf are worked out
// from those of the position on the board.
template <int Colore>
int FogliaDopo(int livello, const structMossa& m, int& bilancio) {
    constexpr int altro = 1 - Colore;  // the side that makes m
    constexpr int casa = Colore == BIANCO ? a8 : a1;  // first square of the home row of `altro`
    Insieme mio[NUMEROPEZZI];
    Insieme suo[NUMEROPEZZI];
    for (int k = 0; k < NUMEROPEZZI; k++) {
        mio[k] = InsiemiPezzi[Colore][k];
        suo[k] = InsiemiPezzi[altro][k];
    }
    Insieme propri = InsiemiColore[Colore];
    Insieme avversari = InsiemiColore[altro];
    const int da = m.CasPart;
    const int a = m.CasDest;
    const int presa = TipoCella(Sc_P_C_CodP[a]);
    suo[m.CodPMosso] ^= Bit(da) | Bit(a);
    avversari ^= Bit(da) | Bit(a);
    if (presa != PZVUOTO) {
        mio[presa] ^= Bit(a);
        propri ^= Bit(a);
    }
    int casaPresaEnPassant = -1;
    switch (m.EstMossa) {
        case ESTARRCORTO:
            suo[PZTORRE] ^= Bit(casa + 7) | Bit(casa + 5);
            avversari ^= Bit(casa + 7) | Bit(casa + 5);
            break;
        case ESTARRLUNGO:
            suo[PZTORRE] ^= Bit(casa) | Bit(casa + 3);
            avversari ^= Bit(casa) | Bit(casa + 3);
            break;
        case ESTENPASS:
            casaPresaEnPassant = altro == BIANCO ? a + 8 : a - 8;
            mio[PZPEDONE] ^= Bit(casaPresaEnPassant);
            propri ^= Bit(casaPresaEnPassant);
            break;
        case ESTPROMDONNA:
            suo[PZPEDONE] ^= Bit(a);
            suo[PZDONNA] ^= Bit(a);
            break;
        case ESTPROMCAV:
            suo[PZPEDONE] ^= Bit(a);
            suo[PZCAVALLO] ^= Bit(a);
            break;
        default:
            break;
    }
    const int guadagno = GuadagnoPosizionale<altro>(*TabellaDellaFase, m, presa);
    bilancio = BilancioPly[livello - 1] + (altro == BIANCO ? guadagno : -guadagno);
    const int arrocco = StatoArroccoDopo<altro>(ArrInfoArrocco[livello - 1], da, a);
    const int esito = Foglia<Colore>(AttacchiPezzi(mio, propri | avversari), mio[PZPEDONE],
                                     mio[PZRE] != 0, Bersagli{suo, 0, PZVUOTO}, propri,
                                     avversari, arrocco, livello, m, Colore);
    return esito;
}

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

template <int Colore>
int FogliaDopoConPresa(int livello, const structMossa& m, int& bilancio) {
    const int esito = FogliaDopo<Colore>(livello, m, bilancio);
    PresaInFondo(m);
    return esito;
}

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

// FogliaDopo for a move that is neither castling nor en passant, with the
// attacks of the leaf side taken from the node's.
template <int Colore>
[[gnu::always_inline]] inline int FogliaDopoSemplice(const AttacchiNodo& nodo, int livello,
                                                     const structMossa& m, int& bilancio) {
    constexpr int altro = 1 - Colore;
    const Insieme* mio = InsiemiPezzi[Colore];
    const int da = m.CasPart;
    const int a = m.CasDest;
    const int presa = TipoCella(Sc_P_C_CodP[a]);
    const int tipoNuovo = m.EstMossa == ESTPROMDONNA ? PZDONNA
                          : m.EstMossa == ESTPROMCAV ? PZCAVALLO
                                                     : m.CodPMosso;
    const Insieme propri = InsiemiColore[Colore] & ~Bit(a);
    const Insieme avversari = (InsiemiColore[altro] ^ Bit(da)) | Bit(a);
    const Insieme pedoni = presa == PZPEDONE ? mio[PZPEDONE] ^ Bit(a) : mio[PZPEDONE];
    const Insieme att = nodo.PezziDopo<Colore>(da, a, presa, propri | avversari);
    // The moved piece is off its old square in the other side's sets, and on `a`.
    Insieme suo[NUMEROPEZZI];
    for (int k = 0; k < NUMEROPEZZI; k++) suo[k] = InsiemiPezzi[altro][k];
    suo[m.CodPMosso] ^= Bit(da);
    const int guadagno = GuadagnoPosizionale<altro>(*TabellaDellaFase, m, presa);
    bilancio = BilancioPly[livello - 1] + (altro == BIANCO ? guadagno : -guadagno);
    const int arrocco = StatoArroccoDopo<altro>(ArrInfoArrocco[livello - 1], da, a);
    return Foglia<Colore>(att, pedoni, mio[PZRE] != 0, Bersagli{suo, Bit(a), tipoNuovo}, propri,
                          avversari, arrocco, livello, m, Colore);
}

// Whether the king of the side `Mosso` stands attacked by the other side
// after its move from `da` to `a`, at a node of the last ply but one: the
// checks and pins of the node worked out once, a move tested in full only when
// it is the king's, or its side is in check, or it leaves a pinned square.
template <int Mosso>
struct LegalitaNodo {
    static constexpr int altro = 1 - Mosso;
    int re;            // the king's square, -1 without a king
    Insieme scacchi;   // the other side's pieces that attack it
    Insieme inchiodati;  // own pieces alone between it and a slider of the other side

    void Prepara() {
        const Insieme* mio = InsiemiPezzi[Mosso];
        const Insieme* suo = InsiemiPezzi[altro];
        if (!mio[PZRE]) {
            re = -1;
            return;
        }
        re = std::countr_zero(mio[PZRE]);
        const Insieme occupate = InsiemiColore[BIANCO] | InsiemiColore[NERO];
        scacchi = Attaccanti(re, occupate, 0);
        inchiodati = 0;
        const Insieme propri = InsiemiColore[Mosso];
        const Insieme diag = Diagonali(re, occupate);
        const Insieme orto = Ortogonali(re, occupate);
        // A slider seen through one own piece pins it; the piece is the one
        // square both see.
        for (Insieme b = Diagonali(re, occupate ^ (diag & propri)) & ~diag &
                         (suo[PZALFIERE] | suo[PZDONNA]);
             b; b &= b - 1)
            inchiodati |= Diagonali(std::countr_zero(b), occupate) & diag & propri;
        for (Insieme b = Ortogonali(re, occupate ^ (orto & propri)) & ~orto &
                         (suo[PZTORRE] | suo[PZDONNA]);
             b; b &= b - 1)
            inchiodati |= Ortogonali(std::countr_zero(b), occupate) & orto & propri;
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

// Every move of the ply `ply` still to try, of the side `Mosso`, counted as
// the search would count it: see ContaFoglie.
template <int Mosso>
unsigned long long Foglie(int ply) {
    constexpr int lato = 1 - Mosso;  // the side to move at the leaves
    const int livello = ply + 1;
    AttacchiNodo nodo;
    nodo.Prepara<lato>();
    LegalitaNodo<Mosso> legalita;
    legalita.Prepara();
    // The ply's counters and best value kept in registers through the loop.
    structMossa* const lista = Mosse[ply];
    int z = Z[ply];
    int nr = NrMosse[ply];
    int migliore = ArrValMax[ply];
    const int bilancioNodo = BilancioPly[ply];
    const auto& posizionali = TabellaDellaFase->Valore;
    // A move's bound (below) is at most its running value plus this.
    const int margine = GuadagnoMassimo[Mosso] -
                        (lato == BIANCO ? bilancioNodo : -bilancioNodo);
    unsigned long long mosse = 0;
    // Illegal: the last move of the list takes its place and is tried next.
    auto scarta = [&] {
        lista[z] = lista[nr];
        nr--;
        z--;
    };
    while (z < nr) {
        const structMossa& m = lista[++z];
        mosse++;
        int bilancio;
        if (!(m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS))) {
            if (m.ValoreNodo + margine <= migliore) {
                // No positional gain lets it raise the ply's best: legality alone.
                const int a = m.CasDest;
                if (Sc_P_C_CodP[a] != CASVUOTO) PresaInFondoAllaLista(a);
                if (legalita.Illegale(m)) scarta();
                continue;
            }
            // The leaf's value is the move's own bound less the best the other
            // side takes with one more move (never below 0 when it has a move,
            // and 0 when it has none). When the bound cannot raise the ply's
            // best, only legality is needed.
            const int a = m.CasDest;
            const int presa = TipoCella(Sc_P_C_CodP[a]);
            const int da = m.CasPart;
            const int tipo = m.CodPMosso;
            // GuadagnoPosizionale, for a plain move or a promotion.
            int guadagno = posizionali[Mosso][tipo][a] - posizionali[Mosso][tipo][da] +
                           posizionali[lato][presa][a];
            if (m.EstMossa) [[unlikely]]
                guadagno += posizionali[Mosso][m.EstMossa == ESTPROMDONNA ? PZDONNA : PZCAVALLO][a] -
                            posizionali[Mosso][PZPEDONE][a];
            bilancio = bilancioNodo + (Mosso == BIANCO ? guadagno : -guadagno);
            const int limite = m.ValoreNodo - (lato == BIANCO ? bilancio : -bilancio);
            if (limite <= migliore) {
                if (presa != PZVUOTO) PresaInFondoAllaLista(a);
                if (legalita.Illegale(m)) scarta();
                continue;
            }
            // The captures the other side has after the move: one onto the
            // king makes the move illegal; the best of the others is a lower
            // bound of its best reply, enough when the bound then cannot raise
            // the ply's best.
            const Insieme* suo = InsiemiPezzi[Mosso];
            const Insieme avversari = (InsiemiColore[Mosso] ^ Bit(da)) | Bit(a);
            const Insieme occupate = InsiemiColore[lato] | avversari;
            const Insieme catture = (nodo.PezziDopo<lato>(da, a, presa, occupate) |
                                     nodo.PedoniDopo<lato>(a, presa)) &
                                    avversari;
            const Insieme re = tipo == PZRE ? Bit(a) : suo[PZRE];
            if (catture & re) {
                if (presa != PZVUOTO) PresaInFondoAllaLista(a);
                scarta();
                continue;
            }
            // The moved piece left out.
            const int minimo = PresaMigliore(catture & ~Bit(a), suo, livello);
            if (limite - minimo <= migliore) {
                if (presa != PZVUOTO) PresaInFondoAllaLista(a);
                continue;
            }
        }
        const int esito = (m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS))
                              ? FogliaDopoConPresa<lato>(livello, m, bilancio)
                              : FogliaDopoSemplice<lato>(nodo, livello, m, bilancio);
        if (!(m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS)) && Sc_P_C_CodP[m.CasDest] != CASVUOTO)
            PresaInFondoAllaLista(m.CasDest);
        if (esito != FALSE) {
            scarta();
            continue;
        }
        int valore = NrMosse[livello] > 0 ? OrdMaxVal : -m.ValoreNodo;
        valore += lato == BIANCO ? bilancio : -bilancio;
        valmax = valore;
        if (-valore > migliore) migliore = -valore;
    }
    Z[ply] = z;
    NrMosse[ply] = nr;
    ArrValMax[ply] = migliore;
    return mosse;
}


// ---------------------------------------------------------------------------
// The ply before the leaves, generated and counted at once from the bit sets.
//
// The generator would store the ply's moves as records, the best first, and
// the search would then walk them. Here no record is made: the targets of each
// piece come from the attack sets, legality from the node's checks and pins,
// and the values from the leaf rules above, taken in the order that raises the
// ply's best soonest (the best is a maximum). The one thing the walk's order
// decides is the order of the captures, since each leaves the taken piece last
// in its list: when two or more squares are taken, each capture's and each
// illegal move's place in the list is worked out and the walk replayed on them.

// Bit count without the POPCNT instruction, which the baseline lacks.
[[gnu::always_inline]] inline int ContaBit(Insieme x) {
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// Where a target stands among a piece's moves in generation order: the squares
// of the directions generated before its own, per square and direction.
struct TabelleOrdine {
    Insieme primaDonna[NUMEROCASE][8];    // queen directions, to the edge (also bishop, rook, king)
    Insieme primaCavallo[NUMEROCASE][8];  // knight steps
    int direzioneDonna[9];                // by the signs of the row and column change
    int direzioneCavallo[25];             // by the row and column change
    constexpr TabelleOrdine() : primaDonna{}, primaCavallo{}, direzioneDonna{}, direzioneCavallo{} {
        for (int s = 0; s < NUMEROCASE; s++) {
            Insieme prima = 0;
            Insieme primaC = 0;
            for (int d = 0; d < 8; d++) {
                primaDonna[s][d] = prima;
                int r = s >> 3, c = s & 7;
                for (;;) {
                    r += passi::Donna[d].riga;
                    c += passi::Donna[d].colonna;
                    if (r < 0 || r > 7 || c < 0 || c > 7) break;
                    prima |= Bit(r * 8 + c);
                }
                primaCavallo[s][d] = primaC;
                const int rc = (s >> 3) + passi::Cavallo[d].riga;
                const int cc = (s & 7) + passi::Cavallo[d].colonna;
                if (rc >= 0 && rc < 8 && cc >= 0 && cc < 8) primaC |= Bit(rc * 8 + cc);
            }
        }
        for (int d = 0; d < 9; d++) direzioneDonna[d] = -1;
        for (int d = 0; d < 8; d++) {
            direzioneDonna[(passi::Donna[d].riga + 1) * 3 + passi::Donna[d].colonna + 1] = d;
            direzioneCavallo[(passi::Cavallo[d].riga + 2) * 5 + passi::Cavallo[d].colonna + 2] = d;
        }
    }
};
constexpr TabelleOrdine Ordine{};

inline int Segno(int x) { return (x > 0) - (x < 0); }

// The place of the target a among the moves of a knight, bishop, rook, queen
// or king on s whose targets are `bersagli` (castling comes after these).
[[gnu::always_inline]] inline int Rango(int tipo, int s, Insieme bersagli, int a) {
    const int dr = (a >> 3) - (s >> 3);
    const int dc = (a & 7) - (s & 7);
    if (tipo == PZCAVALLO)
        return ContaBit(bersagli & Ordine.primaCavallo[s][Ordine.direzioneCavallo[(dr + 2) * 5 + dc + 2]]);
    const int d = Ordine.direzioneDonna[(Segno(dr) + 1) * 3 + Segno(dc) + 1];
    const int distanza = Massimo(dr < 0 ? -dr : dr, dc < 0 ? -dc : dc);
    return ContaBit(bersagli & Ordine.primaDonna[s][d]) + distanza - 1;
}

// The squares between a and b when they share a line, none otherwise.
inline Insieme Tra(int a, int b, Insieme occupate) {
    const Insieme diag = Diagonali(a, occupate);
    if (diag & Bit(b)) return diag & Diagonali(b, occupate);
    const Insieme orto = Ortogonali(a, occupate);
    if (orto & Bit(b)) return orto & Ortogonali(b, occupate);
    return 0;
}

// The whole line through the king's square re and s, without re.
inline Insieme Linea(int re, int s) {
    const Insieme diag = Diagonali(re, 0);
    if (diag & Bit(s)) return (diag & Diagonali(s, 0)) | Bit(s);
    return (Ortogonali(re, 0) & Ortogonali(s, 0)) | Bit(s);
}

// The ply `ply` of the side Mosso, reached by `padre`, whose moves lead to leaves.
template <int Mosso>
class UltimoPly {
    using L = Lato<Mosso>;
    static constexpr int lato = 1 - Mosso;  // the side to move at the leaves

    // One piece, kind by kind: its targets (a pawn's pushes and captures, not
    // en passant; a king's steps, not castling), the illegal ones among them,
    // and (worked out only to replay the walk) the place of its first move in
    // the ply's list, which follows the piece list.
    struct Pezzo {
        int s;
        int tipo;
        Insieme bersagli;
        Insieme illegali;
        int base;
        bool promozione;  // a pawn whose push promotes
    };

    const int ply;
    const int livello;
    const structMossa& padre;
    const Insieme* const mio;
    const Insieme* const suo;
    const Insieme propri;
    const Insieme avversari;
    const Insieme occupate;
    Pezzo pezzi[16];
    int nPezzi = 0;
    int n = 0;              // pseudo-legal moves
    int enPassant = -1;     // the en-passant target, -1 for none
    int arrocchi = 0;       // ESTARRCORTO | ESTARRLUNGO generated
    int indiceRe = -1;      // the king's place in pezzi
    Insieme presi = 0;      // the other side's pieces some move takes (not en passant)
    int illegaliPezzi = 0;  // illegal moves but castling and en passant
    bool promozioni = false;  // some pawn's push promotes
    unsigned conPrese = 0;    // bit i: piece i takes something (or promotes)
    unsigned conIllegali = 0; // bit i: piece i has an illegal move
    unsigned conSpeciali = 0; // bit i: piece i castles or takes en passant
    AttacchiNodo nodo;        // what the other side attacks here
    // The special moves (castling, en passant) found illegal by their leaf.
    int illegaliSpeciali = 0;
    structMossa speciali[4];
    bool specialeIllegale[4];
    int nSpeciali = 0;
    int valori[NUMEROPEZZI + 1];

  public:
    UltimoPly(int ply_, const structMossa& padre_)
        : ply(ply_), livello(ply_ + 1), padre(padre_), mio(InsiemiPezzi[Mosso]),
          suo(InsiemiPezzi[lato]), propri(InsiemiColore[Mosso]), avversari(InsiemiColore[lato]),
          occupate(InsiemiColore[BIANCO] | InsiemiColore[NERO]),
          valori{ArrValoreDonna[ply_], ArrValorePedone[ply_], ArrValoreAlfiere[ply_],
                 ArrValoreTorre[ply_], ArrValoreCavallo[ply_], 1, 0} {}

    // The targets of every piece, kind by kind; TRUE when the generator would
    // refuse the parent move (a king capturable, or a castling king's squares reached).
    int Genera() {
        Insieme attacchi = 0;
        Insieme spinte = 0;
        const int arcPadre = padre.EstMossa & 3;
        if (padre.CodPMosso == PZPEDONE && padre.CasDest - padre.CasPart == -2 * L::passo)
            enPassant = padre.CasPart - L::passo;
        auto aggiungi = [&](int s, int tipo, Insieme t) __attribute__((always_inline)) {
            Pezzo& p = pezzi[nPezzi++];
            p.s = s;
            p.tipo = tipo;
            p.bersagli = t;
            p.illegali = 0;
            p.promozione = false;
            conPrese |= unsigned{(t & avversari) != 0} << (nPezzi - 1);
            attacchi |= t;
            n += ContaBit(t);
        };
        for (Insieme b = mio[PZDONNA]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZDONNA, (Diagonali(s, occupate) | Ortogonali(s, occupate)) & ~propri);
        }
        for (Insieme b = mio[PZTORRE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZTORRE, Ortogonali(s, occupate) & ~propri);
        }
        for (Insieme b = mio[PZALFIERE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZALFIERE, Diagonali(s, occupate) & ~propri);
        }
        for (Insieme b = mio[PZCAVALLO]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            aggiungi(s, PZCAVALLO, Attacchi.cavallo[s] & ~propri);
        }
        for (Insieme b = mio[PZRE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            indiceRe = nPezzi;
            aggiungi(s, PZRE, Attacchi.re[s] & ~propri);
            const int arrocco = ArrInfoArrocco[ply];
            constexpr int r = L::rigaCasa;
            if (!(arrocco & L::bitCorto) && !(occupate & (Bit(r + 5) | Bit(r + 6)))) {
                arrocchi |= ESTARRCORTO;
                n++;
            }
            if (!(arrocco & L::bitLungo) && !(occupate & (Bit(r + 1) | Bit(r + 2) | Bit(r + 3)))) {
                arrocchi |= ESTARRLUNGO;
                n++;
            }
        }
        for (Insieme b = mio[PZPEDONE]; b; b &= b - 1) {
            const int s = std::countr_zero(b);
            Pezzo& p = pezzi[nPezzi++];
            p.s = s;
            p.tipo = PZPEDONE;
            p.illegali = 0;
            const Insieme avanti = Avanti<Mosso>(Bit(s)) & ~occupate;
            spinte |= avanti;
            const Insieme doppio =
                (s >> 3) == L::rigaDoppioPasso ? Avanti<Mosso>(avanti) & ~occupate : 0;
            const Insieme diagonali = AttacchiPedoni<Mosso>(Bit(s));
            const Insieme prese = diagonali & avversari;
            attacchi |= prese;
            p.bersagli = avanti | doppio | prese;
            p.promozione = (s >> 3) == L::rigaPromozione;
            promozioni |= p.promozione;
            const bool presa = prese != 0;
            conPrese |= unsigned{presa || p.promozione} << (nPezzi - 1);
            // At most one push, one double step and two captures.
            const int mosse = (avanti != 0) + (doppio != 0) + presa + ((prese & (prese - 1)) != 0);
            n += mosse << p.promozione;
        }
        if (enPassant >= 0) n += ContaBit(AttacchiPedoni<lato>(Bit(enPassant)) & mio[PZPEDONE]);
        presi = attacchi & avversari;
        if (attacchi & suo[PZRE]) return TRUE;
        if (arcPadre != 0) [[unlikely]] {
            int vietata1, vietata2;
            CaseVietate(arcPadre, Mosso, vietata1, vietata2);
            if (vietata1 >= 0) {
                if ((attacchi | spinte) & (Bit(vietata1) | Bit(vietata2))) return TRUE;
                const int pedoneVietato =
                    arcPadre == ESTARRCORTO ? L::pedoneDopoCorto : L::pedoneDopoLungo;
                if (mio[PZPEDONE] & Bit(pedoneVietato)) return TRUE;
            }
        }
        return FALSE;
    }

    int Mosse() const { return n; }

    // The illegal targets of each piece: the king's steps onto attacked
    // squares; out of check only the pinned pieces' moves off their line; in
    // check every move but a capture of the one checker or a step between.
    void Legalita() {
        nodo.template Prepara<lato>();
        LegalitaNodo<Mosso> legalita;
        legalita.Prepara();
        if (legalita.re < 0) return;
        if (indiceRe >= 0) {
            // The king's steps onto what the other side attacks, its sliders
            // seeing through the king's square.
            Pezzo& k = pezzi[indiceRe];
            k.illegali = k.bersagli & (nodo.fissi | nodo.pedoni |
                                       nodo.Scorrevoli(k.s, k.s, occupate ^ Bit(k.s), false));
            if (k.illegali) {
                illegaliPezzi += ContaBit(k.illegali);
                conIllegali |= 1u << indiceRe;
            }
        }
        // Out of check and with no pin, every other move is legal.
        if (!legalita.scacchi && !legalita.inchiodati) return;
        Insieme ammessi = ~Insieme{0};
        if (legalita.scacchi) {
            const Insieme c = legalita.scacchi;
            ammessi = (c & (c - 1)) ? 0 : c | Tra(legalita.re, std::countr_zero(c), occupate);
        }
        for (int i = 0; i < nPezzi; i++) {
            Pezzo& p = pezzi[i];
            if (i == indiceRe) continue;
            Insieme consentiti = ammessi;
            if (legalita.inchiodati & Bit(p.s)) consentiti &= Linea(legalita.re, p.s);
            p.illegali = p.bersagli & ~consentiti;
            if (p.illegali) {
                illegaliPezzi += ContaBit(p.illegali) << p.promozione;
                conIllegali |= 1u << i;
            }
        }
    }

    // The value of each legal move as the search's leaf loop gives it, the
    // best raised into ArrValMax[ply]; the counters left as that loop leaves them.
    void Valuta() {
        int migliore = ArrValMax[ply];
        const int bilancioNodo = BilancioPly[ply];
        const auto& posizionali = TabellaDellaFase->Valore;
        const int margine = GuadagnoMassimo[Mosso] - (lato == BIANCO ? bilancioNodo : -bilancioNodo);
        const int valorePadre = padre.ValoreNodo;
        const int valoriFoglia[NUMEROPEZZI] = {ArrValoreDonna[livello],  ArrValorePedone[livello],
                                               ArrValoreAlfiere[livello], ArrValoreTorre[livello],
                                               ArrValoreCavallo[livello], 0};

        // A legal move that is neither castling nor en passant.
        // Its gain in the positional table is `guadagno`.
        auto conGuadagno = [&](const structMossa& m, int guadagno) __attribute__((always_inline)) {
            const int a = m.CasDest;
            const int da = m.CasPart;
            const int presa = m.CodPCatt;
            const int tipo = m.CodPMosso;
            int bilancio = bilancioNodo + (Mosso == BIANCO ? guadagno : -guadagno);
            const int limite = m.ValoreNodo - (lato == BIANCO ? bilancio : -bilancio);
            if (limite <= migliore) return;
            // The other side's captures after the move but of the moved piece:
            // their best is a lower bound of its best reply.
            const Insieme* m2 = InsiemiPezzi[lato];
            const Insieme dopo = (propri ^ Bit(da)) | Bit(a);
            const Insieme attacchiFoglia =
                nodo.PezziDopo<lato>(da, a, presa, (avversari & ~Bit(a)) | dopo);
            const Insieme catture = (attacchiFoglia | nodo.PedoniDopo<lato>(a, presa)) & dopo;
            int minimo = PresaMigliore(catture & ~Bit(a), mio, livello);
            // The moved piece taken where it lands.
            if (catture & Bit(a)) {
                const int nuovo = m.EstMossa == ESTPROMDONNA ? PZDONNA
                                  : m.EstMossa == ESTPROMCAV ? PZCAVALLO
                                                             : tipo;
                minimo = Massimo(minimo, valoriFoglia[nuovo]);
            }
            if (limite - minimo <= migliore) return;
            // With a capture at hand, the other side's best is its best
            // capture (en passant and castling are worth less), unless one
            // of its pawns may promote.
            if (minimo > 0 && !(m2[PZPEDONE] & (lato == BIANCO ? RIGA1 : RIGA6))) {
                valmax = minimo - limite;
                migliore = limite - minimo;
                return;
            }
            // The leaf in full, from the attacks just worked out.
            Insieme mossi[NUMEROPEZZI];
            for (int k = 0; k < NUMEROPEZZI; k++) mossi[k] = mio[k];
            mossi[tipo] ^= Bit(da);
            const int nuovo = m.EstMossa == ESTPROMDONNA ? PZDONNA
                              : m.EstMossa == ESTPROMCAV ? PZCAVALLO
                                                         : tipo;
            Foglia<lato>(attacchiFoglia, presa == PZPEDONE ? m2[PZPEDONE] ^ Bit(a) : m2[PZPEDONE],
                         m2[PZRE] != 0, Bersagli{mossi, Bit(a), nuovo}, avversari & ~Bit(a), dopo,
                         StatoArroccoDopo<Mosso>(ArrInfoArrocco[ply], da, a), livello, m, lato);
            int valore = NrMosse[livello] > 0 ? OrdMaxVal : -m.ValoreNodo;
            valore += lato == BIANCO ? bilancio : -bilancio;
            valmax = valore;
            if (-valore > migliore) migliore = -valore;
        };
        auto semplice = [&](const structMossa& m) __attribute__((always_inline)) {
            if (m.ValoreNodo + margine <= migliore) return;
            const int a = m.CasDest;
            int guadagno = posizionali[Mosso][m.CodPMosso][a] - posizionali[Mosso][m.CodPMosso][m.CasPart] +
                           posizionali[lato][m.CodPCatt][a];
            if (m.EstMossa) [[unlikely]]
                guadagno += posizionali[Mosso][m.EstMossa == ESTPROMDONNA ? PZDONNA : PZCAVALLO][a] -
                            posizionali[Mosso][PZPEDONE][a];
            conGuadagno(m, guadagno);
        };

        // Captures and promotions first, the most valuable first.
        structMossa prese[DIMLISTAMOSSE];
        int nPrese = 0;
        auto aggiungi = [&](const structMossa& m) {
            int k = nPrese++;
            while (k > 0 && prese[k - 1].ValoreNodo < m.ValoreNodo) {
                prese[k] = prese[k - 1];
                k--;
            }
            prese[k] = m;
        };
        for (unsigned pp = conPrese; pp; pp &= pp - 1) {
            const Pezzo& p = pezzi[std::countr_zero(pp)];
            const bool promozione = p.promozione;
            Insieme b = p.bersagli & ~p.illegali & (promozione ? ~Insieme{0} : avversari);
            for (; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                const int presa = TipoCella(Sc_P_C_CodP[a]);
                if (promozione) {
                    aggiungi({p.s, a, PZPEDONE, presa, ESTPROMCAV,
                              ArrValorePedPromC[ply] + valori[presa] - valorePadre});
                    aggiungi({p.s, a, PZPEDONE, presa, ESTPROMDONNA,
                              ArrValorePedPromD[ply] + valori[presa] - valorePadre});
                } else {
                    aggiungi({p.s, a, p.tipo, presa, 0, valori[presa] - valorePadre});
                }
            }
        }
        for (int k = 0; k < nPrese; k++) {
            if (prese[k].ValoreNodo + margine <= migliore) break;
            semplice(prese[k]);
        }

        // Castling and en passant: their leaf in full, which also says whether they are legal.
        if (arrocchi) {
            conSpeciali |= 1u << indiceRe;
            constexpr int r = L::rigaCasa;
            const int s = pezzi[indiceRe].s;
            if (arrocchi & ESTARRCORTO)
                speciali[nSpeciali++] = {s, r + 6, PZRE, PZVUOTO, ESTARRCORTO, VALOREARROCCO - valorePadre};
            if (arrocchi & ESTARRLUNGO)
                speciali[nSpeciali++] = {s, r + 2, PZRE, PZVUOTO, ESTARRLUNGO, VALOREARROCCO - valorePadre};
        }
        if (enPassant >= 0) {
            for (Insieme b = AttacchiPedoni<lato>(Bit(enPassant)) & mio[PZPEDONE]; b; b &= b - 1) {
                const int s = std::countr_zero(b);
                speciali[nSpeciali++] = {s, enPassant, PZPEDONE, PZVUOTO, ESTENPASS,
                                         ArrValorePedone[ply] - valorePadre};
                for (int i = 0; i < nPezzi; i++)
                    if (pezzi[i].s == s) conSpeciali |= 1u << i;
            }
        }
        for (int k = 0; k < nSpeciali; k++) {
            const structMossa& m = speciali[k];
            int bilancio;
            specialeIllegale[k] = FogliaDopo<lato>(livello, m, bilancio) != FALSE;
            if (specialeIllegale[k]) {
                illegaliSpeciali++;
                continue;
            }
            int valore = NrMosse[livello] > 0 ? OrdMaxVal : -m.ValoreNodo;
            valore += lato == BIANCO ? bilancio : -bilancio;
            valmax = valore;
            if (-valore > migliore) migliore = -valore;
        }

        // Plain moves, all worth the same material: none needs a look when
        // no positional gain lets the first raise the best.
        if (-valorePadre + margine > migliore) {
            // A plain move's bound is this plus its gain in the table, less
            // what the other side surely takes in reply: a piece of this side
            // that its knights, pawns or king attack (other than the one
            // moving), or the moved piece on a square it attacks at all.
            const int base = -valorePadre + (Mosso == BIANCO ? bilancioNodo : -bilancioNodo);
            const Insieme attaccate = nodo.fissi | nodo.pedoni | nodo.scorrevoli;
            // The two most valuable pieces in `colpiti`, on different squares:
            // the first's value and square, the second's value.
            auto dueMigliori = [&](Insieme colpiti, int& primo, int& secondo, int& casaPrimo) {
                primo = 0;
                secondo = 0;
                casaPrimo = -1;
                if (!colpiti) return;
                for (const int k : {PZDONNA, PZTORRE, PZALFIERE, PZCAVALLO, PZPEDONE}) {
                    Insieme q = colpiti & mio[k];
                    if (!q) continue;
                    if (casaPrimo < 0) {
                        primo = valoriFoglia[k];
                        casaPrimo = std::countr_zero(q);
                        q &= q - 1;
                    }
                    if (q) {
                        secondo = valoriFoglia[k];
                        break;
                    }
                }
            };
            // Taken by a knight, pawn or king whatever the move.
            const Insieme colpitiFissi = (nodo.fissi | nodo.pedoni) & propri & ~mio[PZRE];
            int primo, secondo, casaPrimo;
            dueMigliori(colpitiFissi, primo, secondo, casaPrimo);
            // Taken by a slider unless the move lands on one of its lines.
            Insieme colpitiScorrevoli = 0;
            Insieme linee = 0;
            for (int i = 0; i < nodo.n; i++) {
                const Insieme colpiti = nodo.attacco[i] & propri & ~mio[PZRE];
                colpitiScorrevoli |= colpiti;
                linee |= colpiti ? nodo.attacco[i] : 0;
            }
            int primoTutti, secondoTutti, casaPrimoTutti;
            dueMigliori(colpitiFissi | colpitiScorrevoli, primoTutti, secondoTutti, casaPrimoTutti);
            for (int i = 0; i < nPezzi; i++) {
                const Pezzo& p = pezzi[i];
                Insieme b = p.bersagli & ~p.illegali & ~occupate;
                if (!b || p.promozione) continue;
                const int* tabella = posizionali[Mosso][p.tipo];
                const int sicura = p.s == casaPrimo ? secondo : primo;
                const int sicuraFuori = p.s == casaPrimoTutti ? secondoTutti : primoTutti;
                // Only a target above this can raise the best (in 64 bits:
                // the best starts at -INFINITO).
                const long long soglia = static_cast<long long>(migliore) - base + tabella[p.s];
                const long long sogliaLibera = soglia + sicura;
                const CaseSopra& sopra = Sopra[Mosso][p.tipo];
                if (sopra.alto <= sogliaLibera) continue;
                const int presoSeAttaccato = valoriFoglia[p.tipo];
                b = (b & ~attaccate & linee & sopra.Di(sogliaLibera, tabella)) |
                    (b & ~attaccate & ~linee & sopra.Di(soglia + sicuraFuori, tabella)) |
                    (b & attaccate & linee & sopra.Di(soglia + Massimo(sicura, presoSeAttaccato), tabella)) |
                    (b & attaccate & ~linee &
                     sopra.Di(soglia + Massimo(sicuraFuori, presoSeAttaccato), tabella));
                for (; b; b &= b - 1) {
                    const int a = std::countr_zero(b);
                    conGuadagno({p.s, a, p.tipo, PZVUOTO, 0, -valorePadre}, tabella[a] - tabella[p.s]);
                }
            }
        }

        const int illegali = illegaliSpeciali + illegaliPezzi;
        ArrValMax[ply] = migliore;
        NrMosse[ply] = n - illegali;
        Z[ply] = n - illegali;
    }

    // Each capture leaves the taken piece last in its list, in the order the
    // walk reaches them: the best move first, the last one generated in its
    // place, an illegal move's place taken by the list's last move.
    void OrdinaPrese() {
        Insieme presi = this->presi;
        for (int k = 0; k < nSpeciali; k++)
            if (speciali[k].EstMossa == ESTENPASS) presi |= Bit(CasaPresa(speciali[k]));
        if (!presi) return;
        if (!(presi & (presi - 1))) {
            // One piece taken, however often: it ends last all the same.
            PresaInFondoAllaLista(std::countr_zero(presi));
            return;
        }
        if (n > 63) [[unlikely]] {
            OrdinaPreseInFull();
            return;
        }
        // Each piece's first place: the pieces' moves follow the piece list.
        {
            int indice[NUMEROCASE];
            for (int i = 0; i < nPezzi; i++) indice[pezzi[i].s] = i;
            const int* lista = L::Pezzi();
            const int ub = L::Ub();
            int posto = 0;
            for (int i = 0; i <= ub; i++) {
                Pezzo& p = pezzi[indice[CasaVoce(lista[i])]];
                p.base = posto;
                posto += ContaBit(p.bersagli) << p.promozione;
                if (p.tipo == PZRE) posto += ContaBit(static_cast<Insieme>(arrocchi));
                if (p.tipo == PZPEDONE && enPassant >= 0 && !p.promozione &&
                    (AttacchiPedoni<Mosso>(Bit(p.s)) & Bit(enPassant)))
                    posto++;
            }
        }
        // Captures (C) and illegal moves (I) by their place in generation order.
        Insieme C = 0;
        Insieme I = 0;
        int casaPresa[64];
        int valoreMigliore = 0;
        int migliore = 0;  // the first move when all are worth the same
        auto nota = [&](int g, int valore, int casa, bool illegale) {
            if (valore > valoreMigliore || (valore == valoreMigliore && g < migliore)) {
                valoreMigliore = valore;
                migliore = g;
            }
            if (casa >= 0) {
                C |= Bit(g);
                casaPresa[g] = casa;
            }
            if (illegale) I |= Bit(g);
        };
        // The pieces with a capture, an illegal move, castling or en passant.
        for (unsigned pp = conPrese | conIllegali | conSpeciali; pp; pp &= pp - 1) {
            const Pezzo& p = pezzi[std::countr_zero(pp)];
            if (p.tipo != PZPEDONE) {
                for (Insieme b = (p.bersagli & avversari) | p.illegali; b; b &= b - 1) {
                    const int a = std::countr_zero(b);
                    const bool presa = (avversari & Bit(a)) != 0;
                    nota(p.base + Rango(p.tipo, p.s, p.bersagli, a),
                         presa ? valori[TipoCella(Sc_P_C_CodP[a])] : 0, presa ? a : -1,
                         (p.illegali & Bit(a)) != 0);
                }
                if (p.tipo == PZRE) {
                    for (int k = 0; k < nSpeciali; k++) {
                        const structMossa& m = speciali[k];
                        if (m.EstMossa == ESTENPASS) continue;
                        const int g = p.base + ContaBit(p.bersagli) +
                                      (m.EstMossa == ESTARRLUNGO && (arrocchi & ESTARRCORTO) ? 1 : 0);
                        nota(g, VALOREARROCCO, -1, specialeIllegale[k]);
                    }
                }
                continue;
            }
            const bool promozione = (p.s >> 3) == L::rigaPromozione;
            Insieme b = promozione ? p.bersagli : (p.bersagli & avversari) | p.illegali;
            for (; b; b &= b - 1) {
                const int a = std::countr_zero(b);
                const bool presa = (avversari & Bit(a)) != 0;
                const int valore = presa ? valori[TipoCella(Sc_P_C_CodP[a])] : 0;
                const int g = p.base + IndicePedone(p, a);
                const bool illegale = (p.illegali & Bit(a)) != 0;
                if (promozione) {
                    nota(g, ArrValorePedPromC[ply] + valore, presa ? a : -1, illegale);
                    nota(g + 1, ArrValorePedPromD[ply] + valore, presa ? a : -1, illegale);
                } else {
                    nota(g, valore, presa ? a : -1, illegale);
                }
            }
            for (int k = 0; k < nSpeciali; k++) {
                const structMossa& m = speciali[k];
                if (m.EstMossa != ESTENPASS || m.CasPart != p.s) continue;
                nota(p.base + IndicePedone(p, m.CasDest), ArrValorePedone[ply], CasaPresa(m),
                     specialeIllegale[k]);
            }
        }
        // Generation place g to list slot: the best in slot 1, the last
        // generated in the best's slot, the others one after the other from 2.
        const int ultimo = n - 1;
        auto generato = [&](int slot) {
            if (slot == 1) return migliore;
            if (slot == migliore + 2 && migliore != ultimo) return ultimo;
            return slot - 2;
        };
        auto inSlot = [&](Insieme X) {
            Insieme r = (X & ~(Bit(migliore) | Bit(ultimo))) << 2;
            if (X & Bit(migliore)) r |= Bit(1);
            if (migliore != ultimo && (X & Bit(ultimo))) r |= Bit(migliore + 2);
            return r;
        };
        const Insieme Cs = inSlot(C);
        const Insieme Is = inSlot(I);
        // The walk: slot z holds the move first placed there (cur == z) or
        // one pulled from the end; slots past z are untouched up to nr.
        Insieme resto = Cs;
        int z = 1;
        int nr = n;
        int cur = 1;
        for (;;) {
            if (cur == z) {
                const Insieme eventi = (Cs | Is) & (~Insieme{0} << z) & ((Insieme{2} << nr) - 1);
                if (!eventi) break;
                z = std::countr_zero(eventi);
                cur = z;
            }
            if (Cs & Bit(cur)) {
                PresaInFondoAllaLista(casaPresa[generato(cur)]);
                resto &= ~Bit(cur);
                if (!resto) break;
            }
            if (z == nr) break;
            if (Is & Bit(cur)) {
                cur = nr;
                nr--;
            } else {
                z++;
                cur = z;
            }
        }
    }

  private:
    // The place of the pawn move to a among the pawn's moves (a promotion's
    // knight; its queen is next): push, double step, then each diagonal.
    int IndicePedone(const Pezzo& p, int a) const {
        const bool promozione = (p.s >> 3) == L::rigaPromozione;
        const int passo = promozione ? 2 : 1;
        const int avanti = p.s + L::passo;
        if (a == avanti) return 0;
        int k = (p.bersagli & Bit(avanti)) ? passo : 0;
        if ((p.s >> 3) == L::rigaDoppioPasso) {
            if (a == avanti + L::passo) return k;
            if (p.bersagli & Bit(avanti + L::passo)) k++;
        }
        const int colonna = p.s & 7;
        if (colonna != L::colonnaSenzaPresa1) {
            const int presa1 = p.s + L::presa1;
            if (a == presa1) return k;
            if ((p.bersagli & Bit(presa1)) || (presa1 == enPassant && !promozione)) k += passo;
        }
        return k;
    }

    // Over 63 moves: the walk replayed on the generated list itself.
    void OrdinaPreseInFull() {
        // Saved and put back: the generator writes the ply's list and counters.
        const int nr = NrMosse[ply];
        const int z = Z[ply];
        GeneraPly(Mosso, ply, padre);
        structMossa* const lista = ::Mosse[ply];
        int zz = 0;
        int nn = n;
        while (zz < nn) {
            const structMossa& m = lista[++zz];
            PresaInFondo(m);
            if (Illegale(m)) {
                lista[zz] = lista[nn];
                nn--;
                zz--;
            }
        }
        NrMosse[ply] = nr;
        Z[ply] = z;
    }

    // Whether the move is among the illegal ones found.
    bool Illegale(const structMossa& m) const {
        if (m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS)) {
            for (int k = 0; k < nSpeciali; k++)
                if (speciali[k].EstMossa == m.EstMossa && speciali[k].CasPart == m.CasPart)
                    return specialeIllegale[k];
            return false;
        }
        for (int i = 0; i < nPezzi; i++)
            if (pezzi[i].s == m.CasPart) return (pezzi[i].illegali & Bit(m.CasDest)) != 0;
        return false;
    }
};

template <int Mosso>
int ContaUltimo(int ply, const structMossa& padre, unsigned long long& contate) {
    UltimoPly<Mosso> u(ply, padre);
    if (u.Genera() != FALSE) {
        NrMosse[ply] = 0;
        return TRUE;
    }
    contate = static_cast<unsigned long long>(u.Mosse());
    u.Legalita();
    u.Valuta();
    u.OrdinaPrese();
    return FALSE;
}

}  // namespace

int GeneraFogliaBianchi() { return GeneraFoglia<BIANCO>(lev, Mosse[levm1][Z[levm1]], Turno); }
int GeneraFogliaNeri() { return GeneraFoglia<NERO>(lev, Mosse[levm1][Z[levm1]], Turno); }

int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio) {
    return colore == NERO ? FogliaDopoConPresa<NERO>(livello, m, bilancio)
                          : FogliaDopoConPresa<BIANCO>(livello, m, bilancio);
}

unsigned long long ContaFoglie(int colore, int ply) {
    return colore == NERO ? Foglie<NERO>(ply) : Foglie<BIANCO>(ply);
}

int ContaUltimoPly(int colore, int ply, const structMossa& padre, unsigned long long& contate) {
    return colore == NERO ? ContaUltimo<NERO>(ply, padre, contate)
                          : ContaUltimo<BIANCO>(ply, padre, contate);
}

namespace {

template <int Mosso>
int Legali(int ply) {
    constexpr int lato = 1 - Mosso;
    LegalitaNodo<Mosso> legalita;
    legalita.Prepara();
    int legali = 0;
    for (int i = 1; i <= NrMosse[ply]; i++) {
        const structMossa& m = Mosse[ply][i];
        if (m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS)) {
            int bilancio;
            legali += FogliaDopoConPresa<lato>(ply + 1, m, bilancio) == FALSE;
        } else {
            legali += !legalita.Illegale(m);
        }
    }
    return legali;
}

}  // namespace

int ContaMosseLegali(int colore, int ply) {
    return colore == NERO ? Legali<NERO>(ply) : Legali<BIANCO>(ply);
}
