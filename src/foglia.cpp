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
    // The make and take-back that did not happen would have left the taken piece last in its list.
    if (presa != PZVUOTO)
        PresaInFondoAllaLista(a);
    else if (casaPresaEnPassant >= 0)
        PresaInFondoAllaLista(casaPresaEnPassant);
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
};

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
    Insieme propri = InsiemiColore[Colore];
    const Insieme avversari = (InsiemiColore[altro] ^ Bit(da)) | Bit(a);
    Insieme pedoni = mio[PZPEDONE];
    Insieme fissi = nodo.fissi;
    if (presa != PZVUOTO) {
        propri ^= Bit(a);
        if (presa == PZPEDONE) {
            pedoni ^= Bit(a);
        } else if (presa == PZCAVALLO) {
            fissi = AttacchiFissi(mio, Bit(a));
        }
    }
    const bool presoScorrevole = presa == PZDONNA || presa == PZTORRE || presa == PZALFIERE;
    const Insieme att = fissi | nodo.Scorrevoli(da, a, propri | avversari, presoScorrevole);
    // The moved piece is off its old square in the other side's sets, and on `a`.
    Insieme suo[NUMEROPEZZI];
    for (int k = 0; k < NUMEROPEZZI; k++) suo[k] = InsiemiPezzi[altro][k];
    suo[m.CodPMosso] ^= Bit(da);
    const int guadagno = GuadagnoPosizionale<altro>(*TabellaDellaFase, m, presa);
    bilancio = BilancioPly[livello - 1] + (altro == BIANCO ? guadagno : -guadagno);
    const int arrocco = StatoArroccoDopo<altro>(ArrInfoArrocco[livello - 1], da, a);
    const int esito = Foglia<Colore>(att, pedoni, mio[PZRE] != 0, Bersagli{suo, Bit(a), tipoNuovo},
                                     propri, avversari, arrocco, livello, m, Colore);
    if (presa != PZVUOTO) PresaInFondoAllaLista(a);
    return esito;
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
            const Insieme* mio = InsiemiPezzi[lato];
            const Insieme* suo = InsiemiPezzi[Mosso];
            const Insieme avversari = (InsiemiColore[Mosso] ^ Bit(da)) | Bit(a);
            Insieme fissi = nodo.fissi;
            Insieme attPedoni = nodo.pedoni;
            if (presa == PZPEDONE) {
                attPedoni = AttacchiPedoni<lato>(mio[PZPEDONE] ^ Bit(a));
            } else if (presa == PZCAVALLO) {
                fissi = AttacchiFissi(mio, Bit(a));
            }
            const bool presoScorrevole = presa == PZDONNA || presa == PZTORRE || presa == PZALFIERE;
            const Insieme occupate = InsiemiColore[lato] | avversari;
            const Insieme catture =
                (fissi | attPedoni | nodo.Scorrevoli(da, a, occupate, presoScorrevole)) & avversari;
            const Insieme re = tipo == PZRE ? Bit(a) : suo[PZRE];
            if (catture & re) {
                if (presa != PZVUOTO) PresaInFondoAllaLista(a);
                scarta();
                continue;
            }
            const Insieme resto = catture & ~Bit(a);  // the moved piece left out
            const int minimo = (resto & suo[PZDONNA])     ? ArrValoreDonna[livello]
                               : (resto & suo[PZTORRE])   ? ArrValoreTorre[livello]
                               : (resto & suo[PZALFIERE]) ? ArrValoreAlfiere[livello]
                               : (resto & suo[PZCAVALLO]) ? ArrValoreCavallo[livello]
                               : (resto & suo[PZPEDONE])  ? ArrValorePedone[livello]
                                                          : 0;
            if (limite - minimo <= migliore) {
                if (presa != PZVUOTO) PresaInFondoAllaLista(a);
                continue;
            }
        }
        const int esito = (m.EstMossa & (ESTARRCORTO | ESTARRLUNGO | ESTENPASS))
                              ? FogliaDopo<lato>(livello, m, bilancio)
                              : FogliaDopoSemplice<lato>(nodo, livello, m, bilancio);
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

}  // namespace

int GeneraFogliaBianchi() { return GeneraFoglia<BIANCO>(lev, Mosse[levm1][Z[levm1]], Turno); }
int GeneraFogliaNeri() { return GeneraFoglia<NERO>(lev, Mosse[levm1][Z[levm1]], Turno); }

int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio) {
    return colore == NERO ? FogliaDopo<NERO>(livello, m, bilancio)
                          : FogliaDopo<BIANCO>(livello, m, bilancio);
}

unsigned long long ContaFoglie(int colore, int ply) {
    return colore == NERO ? Foglie<NERO>(ply) : Foglie<BIANCO>(ply);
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
            legali += FogliaDopo<lato>(ply + 1, m, bilancio) == FALSE;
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
