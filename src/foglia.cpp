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

// The leaf of the side `Colore` in the position given by the bit sets: its
// own (mio, propri) and the other side's (suo, avversari), its castling state.
template <int Colore>
[[gnu::always_inline]] inline int Foglia(const Insieme* mio, const Insieme* suo, Insieme propri,
                                         Insieme avversari, int arrocco, int livello,
                                         const structMossa& padre, int turno) {
    using L = Lato<Colore>;
    constexpr Insieme rigaArrivo = Colore == BIANCO ? RIGA0 : RIGA7;

    NrMosse[livello] = 0;
    const Insieme occupate = propri | avversari;

    Insieme att = 0;
    for (Insieme b = mio[PZCAVALLO]; b; b &= b - 1) att |= Attacchi.cavallo[std::countr_zero(b)];
    for (Insieme b = mio[PZRE]; b; b &= b - 1) att |= Attacchi.re[std::countr_zero(b)];
    for (Insieme b = mio[PZALFIERE] | mio[PZDONNA]; b; b &= b - 1)
        att |= Diagonali(std::countr_zero(b), occupate);
    for (Insieme b = mio[PZTORRE] | mio[PZDONNA]; b; b &= b - 1)
        att |= Ortogonali(std::countr_zero(b), occupate);
    att &= ~propri;
    const Insieme pedoni = mio[PZPEDONE];
    const Insieme attPedoni = AttacchiPedoni<Colore>(pedoni);
    const Insieme catture = (att & avversari) | (attPedoni & avversari);

    // A move onto the king: the parent move left it capturable.
    if (catture & suo[PZRE]) return TRUE;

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
        if (catture & suo[PZDONNA]) massimo = Massimo(massimo, ArrValoreDonna[livello]);
        if (catture & suo[PZTORRE]) massimo = Massimo(massimo, ArrValoreTorre[livello]);
        if (catture & suo[PZALFIERE]) massimo = Massimo(massimo, ArrValoreAlfiere[livello]);
        if (catture & suo[PZCAVALLO]) massimo = Massimo(massimo, ArrValoreCavallo[livello]);
        if (catture & suo[PZPEDONE]) massimo = Massimo(massimo, ArrValorePedone[livello]);
    }
    // Promotions, by a push or with a capture.
    const Insieme promozioni = (spinte | (attPedoni & avversari)) & rigaArrivo;
    if (promozioni) [[unlikely]] {
        mossa = true;
        const int promozione = Massimo(ArrValorePedPromC[livello], ArrValorePedPromD[livello]);
        for (Insieme b = promozioni; b; b &= b - 1) {
            const Insieme t = b & -b;
            // What stands on the target (the king was refused above).
            const int presa = (suo[PZDONNA] & t)     ? ArrValoreDonna[livello]
                              : (suo[PZTORRE] & t)   ? ArrValoreTorre[livello]
                              : (suo[PZALFIERE] & t) ? ArrValoreAlfiere[livello]
                              : (suo[PZCAVALLO] & t) ? ArrValoreCavallo[livello]
                              : (suo[PZPEDONE] & t)  ? ArrValorePedone[livello]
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
    if (mio[PZRE]) {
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
    return Foglia<Colore>(InsiemiPezzi[Colore], InsiemiPezzi[nemico], InsiemiColore[Colore],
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
    const int esito = Foglia<Colore>(mio, suo, propri, avversari, arrocco, livello, m, Colore);
    // The make and take-back that did not happen would have left the taken piece last in its list.
    if (presa != PZVUOTO)
        PresaInFondoAllaLista(a);
    else if (casaPresaEnPassant >= 0)
        PresaInFondoAllaLista(casaPresaEnPassant);
    return esito;
}

}  // namespace

int GeneraFogliaBianchi() { return GeneraFoglia<BIANCO>(lev, Mosse[levm1][Z[levm1]], Turno); }
int GeneraFogliaNeri() { return GeneraFoglia<NERO>(lev, Mosse[levm1][Z[levm1]], Turno); }

int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio) {
    return colore == NERO ? FogliaDopo<NERO>(livello, m, bilancio)
                          : FogliaDopo<BIANCO>(livello, m, bilancio);
}
