// Leaf plies: counted from the bit sets, without a move list.
//
// The moves of a leaf ply are never made: the search reads only whether the
// parent move was legal, whether there is any move, and the best value. All
// three come from the attack sets of the side's pieces, without walking a
// move: the targets of its moves are the squares its pieces attack that hold
// no piece of its own, the pawns' captures, pushes, en passant and castling.
// A refusal anywhere refuses the whole ply, and the best value is a maximum,
// so the order of the moves never mattered here.
//
// The leaf itself (Foglia, FogliaDopo) is written here as templates, inlined
// into the two counts that use it: the list walk (ContaFoglie, foglia.cpp)
// and the list-free last ply (ContaUltimoPly, ultimoply.cpp).
#pragma once

#include "fogliaaiuti.h"
#include "varesterne.h"

// The moves of the ply `ply` (side `colore` to move) still to try, Z[ply] + 1
// to NrMosse[ply], when each leads to a leaf: each counted without being made,
// as FogliaDopo does. An illegal move is dropped (the last move of the
// list takes its place and is tried next); a legal one gives the leaf's value,
// the best running material the side to move there reaches with one more move
// plus the position (a side without a single pseudo-legal move counts as
// passing: minus the value of the move that led there), and raises
// ArrValMax[ply] to minus that value. Returns the number of moves counted.
unsigned long long ContaFoglie(int colore, int ply);

// How many of the moves of the ply `ply` (side `colore` to move) are legal, as
// FogliaDopo would find them, with the same conditions; the lists may come
// back in another order (a castling's or an en passant's leaf counted in full).
int ContaMosseLegali(int colore, int ply);

// The leaf ply `livello` of the side `Colore`, whose moves are never made,
// given by what its pieces attack and where the pieces stand: the same refusal
// as its generation (GeneraPly) would give, TRUE or FALSE, and when there is
// none, NrMosse[livello] 1 if the side has a move and 0 if not, and the best
// value among its moves in OrdMaxVal (only when there is a move). No record is
// stored and the other scratch variables are left alone.
// `att` is what its knights, king and sliders
// attack, `pedoni` its pawns, `conRe` whether it has a king; `bersagli` the
// other side's pieces, `propri` and `avversari` the squares of each side.
template <int Colore>
[[gnu::always_inline]] inline int Foglia(Insieme att, Insieme pedoni, bool conRe,
                                         const Bersagli& bersagli, Insieme propri,
                                         Insieme avversari, int arrocco, int livello,
                                         const structMossa& padre) {
    using L = Lato<Colore>;
    constexpr Insieme rigaArrivo = Colore == BIANCO ? TRAVERSA8 : TRAVERSA1;

    NrMosse[livello] = 0;
    const Insieme occupate = propri | avversari;
    att &= ~propri;
    const Insieme attPedoni = AttacchiPedoni<Colore>(pedoni);
    const Insieme catture = (att & avversari) | (attPedoni & avversari);

    // A move onto the king: the parent move left it capturable.
    if (catture & bersagli.Di(PZRE)) return TRUE;

    const Insieme spinte = Avanti<Colore>(pedoni) & ~occupate;
    const int arcPadre = padre.EstMossa & 3;
    if (arcPadre != 0) [[unlikely]]
        if (ArroccoPadreRifiutato<Colore>(arcPadre, att | catture | spinte, pedoni)) return TRUE;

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
    if (conRe && ArrocchiLiberi<Colore>(arrocco, occupate)) {
        mossa = true;
        massimo = Massimo(massimo, VALOREARROCCO);
    }
    if (!mossa) return FALSE;
    NrMosse[livello] = 1;
    OrdMaxVal = massimo - padre.ValoreNodo;
    return FALSE;
}

// The leaf ply `livello` of the side `Colore`, reached by the move m of the
// other side at ply livello - 1, counted without making m on the board: the
// same result, NrMosse[livello] and OrdMaxVal as making m (EseguiMossaPly),
// generating the leaf and taking m back, and the leaf's positional balance
// (white less black) in `bilancio`. The bit sets, BilancioPly[livello - 1] and
// ArrInfoArrocco[livello - 1] must be those of the position on the board.
template <int Colore>
int FogliaDopo(int livello, const structMossa& m, int& bilancio) {
    constexpr int altro = 1 - Colore;  // the side that makes m
    using A = Lato<altro>;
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
    switch (m.EstMossa) {
        case ESTARRCORTO:
            suo[PZTORRE] ^= Bit(A::torreCortaDa) | Bit(A::torreCortaA);
            avversari ^= Bit(A::torreCortaDa) | Bit(A::torreCortaA);
            break;
        case ESTARRLUNGO:
            suo[PZTORRE] ^= Bit(A::torreLungaDa) | Bit(A::torreLungaA);
            avversari ^= Bit(A::torreLungaDa) | Bit(A::torreLungaA);
            break;
        case ESTENPASS:
            mio[PZPEDONE] ^= Bit(CasaPresa(m));
            propri ^= Bit(CasaPresa(m));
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
                                     avversari, arrocco, livello, m);
    return esito;
}

// FogliaDopo, and the board and lists left as the make and take-back of m
// would leave them (a taken piece last in its list).
template <int Colore>
int FogliaDopoConPresa(int livello, const structMossa& m, int& bilancio) {
    const int esito = FogliaDopo<Colore>(livello, m, bilancio);
    PresaInFondo(m);
    return esito;
}

