// The leaf ply counted move by move: the walk over a generated list whose
// moves each lead to a leaf (ContaFoglie), and the legality of a list alone
// (ContaMosseLegali).
#include "foglia.h"

#include "fogliaaiuti.h"

namespace {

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
    const Insieme propri = InsiemiColore[Colore] & ~Bit(a);
    const Insieme avversari = (InsiemiColore[altro] ^ Bit(da)) | Bit(a);
    const Insieme pedoni = presa == PZPEDONE ? mio[PZPEDONE] ^ Bit(a) : mio[PZPEDONE];
    const Insieme att = nodo.PezziDopo<Colore>(da, a, presa, propri | avversari);
    // The moved piece is off its old square in the other side's sets, and on `a`.
    Insieme suo[NUMEROPEZZI];
    for (int k = 0; k < NUMEROPEZZI; k++) suo[k] = InsiemiPezzi[altro][k];
    suo[m.CodPMosso] ^= Bit(da);
    const int guadagno = GuadagnoSemplice<altro>(*TabellaDellaFase, m, presa);
    bilancio = BilancioPly[livello - 1] + (altro == BIANCO ? guadagno : -guadagno);
    const int arrocco = StatoArroccoDopo<altro>(ArrInfoArrocco[livello - 1], da, a);
    return Foglia<Colore>(att, pedoni, mio[PZRE] != 0, Bersagli{suo, Bit(a), PezzoArrivato(m)}, propri,
                          avversari, arrocco, livello, m);
}

// Every move of the ply `ply` still to try, of the side `Mosso`, counted as
// the search would count it: see ContaFoglie.
template <int Mosso>
unsigned long long Foglie(int ply) {
    constexpr int lato = 1 - Mosso;  // the side to move at the leaves
    const int livello = ply + 1;
    AttacchiNodo nodo;
    nodo.Prepara<lato>();
    LegalitaNodo<Mosso> legalita;
    legalita.Prepara(nodo.Tutte());
    // The ply's counters and best value kept in registers through the loop.
    structMossa* const lista = Mosse[ply];
    int z = Z[ply];
    int nr = NrMosse[ply];
    int migliore = ArrValMax[ply];
    const int bilancioNodo = BilancioPly[ply];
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
            const int guadagno = GuadagnoSemplice<Mosso>(*TabellaDellaFase, m, presa);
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
        NotaFoglia<lato>(m, livello, bilancio, migliore);
    }
    Z[ply] = z;
    NrMosse[ply] = nr;
    ArrValMax[ply] = migliore;
    return mosse;
}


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

unsigned long long ContaFoglie(int colore, int ply) {
    return colore == NERO ? Foglie<NERO>(ply) : Foglie<BIANCO>(ply);
}

int ContaMosseLegali(int colore, int ply) {
    return colore == NERO ? Legali<NERO>(ply) : Legali<BIANCO>(ply);
}
