// Pseudo-legal move generation and the capture value functions.
//
// Generation is also the legality test of the move that led to the position:
// a move that could capture a king, or that lands on a square a castling king
// has just left or crossed, means the parent move was illegal.
#include "generapseudo.h"

#include "lato.h"

namespace {

// The parent of a named per-piece function called before any generation.
structMossa NessunaMossa{0, 0, PZVUOTO, PZVUOTO, 0, 0};

}  // namespace

int CasaPartenza;
int CasaDestinazione;
int PzPezzoMosso;
int EstensMossa = 0;
int ValoreMossa = 0;
structMossa* p_MossaPadre = &NessunaMossa;
int NMossep1 = 1;
int OrdMaxVal = -INFINITO;
int PosOrdMaxVal = 0;

namespace {

// The row and column steps must say the same as the square offsets.
template <int N>
constexpr bool PassiConcordi(const passi::Passo (&p)[N], const int (&delta)[N]) {
    for (int d = 0; d < N; d++)
        if (p[d].riga * 8 + p[d].colonna != delta[d]) return false;
    return true;
}
static_assert(PassiConcordi(passi::Cavallo, DeltaCasa_Cavallo));
static_assert(PassiConcordi(passi::Alfiere, DeltaCasa_Alfiere));
static_assert(PassiConcordi(passi::Torre, DeltaCasa_Torre));
static_assert(PassiConcordi(passi::Donna, DeltaCasa_Donna));
static_assert(PassiConcordi(passi::Donna, DeltaCasa_Re));
static_assert(DirezioniPossibili_Donna[a8] == 56 && DirezioniPossibili_Cavallo[a8] == 48 &&
              DirezioniPossibili_Torre[h1] == 9);
static_assert(DirezioniPossibili_Alfiere[e4] == 15);

}  // namespace

// ---------------------------------------------------------------------------
// Capture values at the current ply

int ValoreDonna() { return ArrValoreDonna[lev]; }
int ValorePedone() { return ArrValorePedone[lev]; }
int ValoreAlfiere() { return ArrValoreAlfiere[lev]; }
int ValoreTorre() { return ArrValoreTorre[lev]; }
int ValoreCavallo() { return ArrValoreCavallo[lev]; }
int ValoreRe() { return 1; }
int ValoreVuoto() { return 0; }

const FncPezzo fValPz[NUMEROPEZZI + 1] = {ValoreDonna, ValorePedone,  ValoreAlfiere, ValoreTorre,
                                          ValoreCavallo, ValoreRe, ValoreVuoto};

// ---------------------------------------------------------------------------
// One generator for both colours
//
// Every rule of generation is written once, on the colour, and works in local
// variables; the names of the generators and their tables are thin wrappers
// that load and store the module variables around it.

namespace {

// A generation of the ply `livello` into its list: the running state of the module
// variables NMossep1, OrdMaxVal and PosOrdMaxVal, kept in registers.
// `Arrocco`: the parent move may have castled (only then are squares refused).
template <int Colore, bool Arrocco = true>
struct Generatore {
    using L = Lato<Colore>;

    structMossa* lista;
    const structMossa* padre;
    int n;
    int massimo;
    int pos;
    int valorePadre;
    int arcPadre;
    int vietata1;
    int vietata2;
    int livello;
    int valori[8];

    Generatore(int livello_, int turno, const structMossa* padre_, int n_, int massimo_, int pos_)
        : lista(Mosse[livello_]), padre(padre_), n(n_), massimo(massimo_), pos(pos_),
          valorePadre(padre_->ValoreNodo), arcPadre(padre_->EstMossa & 3), livello(livello_),
          valori{ArrValoreDonna[livello_], ArrValorePedone[livello_], ArrValoreAlfiere[livello_],
                 ArrValoreTorre[livello_], ArrValoreCavallo[livello_], 1, 0, 0} {
        CaseVietate(arcPadre, turno, vietata1, vietata2);
    }

    void Riporta() const {
        NMossep1 = n;
        OrdMaxVal = massimo;
        PosOrdMaxVal = pos;
    }

    // Stores one move; true when it is refused, which makes the parent move illegal.
    [[gnu::always_inline]] bool Salva(int da, int a, int pezzo, int est, int extra) {
        const int catt = TipoCella(Sc_P_C_CodP[a]);
        // The side that moved last has left its king capturable, or its king
        // castled out of or through an attack.
        if (catt == PZRE || (Arrocco && (a == vietata1 || a == vietata2))) return true;
        const int v = extra + valori[catt] - valorePadre;
        ++n;
        // Strictly greater: among equal values the first generated move wins slot 1.
        if (v > massimo) {
            massimo = v;
            pos = n;
        }
        // No bound test: DIMLISTAMOSSE leaves room for more moves than any position has.
        lista[n] = {da, a, pezzo, catt, est, v};
        return false;
    }

    // Knight and king: one step in each direction.
    [[gnu::always_inline]] bool Passi(int s, int pezzo, const int* delta, const int* direzioni) {
        const int possibili = direzioni[s];
        for (int d = 0; d < 8; d++) {
            if (!(possibili & (1 << d))) continue;
            const int a = s + delta[d];
            if ((Sc_P_C_CodP[a] & MASCHERACOLORE) != L::propri && Salva(s, a, pezzo, 0, 0))
                return true;
        }
        return false;
    }

    // Bishop, rook, queen: each direction outward until a piece stops it.
    template <int NDirezioni>
    [[gnu::always_inline]] bool Scorri(int s, int pezzo, const int* delta, const int* direzioni) {
        for (int d = 0; d < NDirezioni; d++) {
            const int bit = 1 << d;
            int a = s;
            while (direzioni[a] & bit) {
                a += delta[d];
                const int cella = Sc_P_C_CodP[a];
                if ((cella & MASCHERACOLORE) != L::propri && Salva(s, a, pezzo, 0, 0)) return true;
                if (cella != CASVUOTO) break;
            }
        }
        return false;
    }

    // Knight promotion first, then queen.
    bool Promozioni(int s, int a, int pezzo) {
        return Salva(s, a, pezzo, ESTPROMCAV, ArrValorePedPromC[livello]) ||
               Salva(s, a, pezzo, ESTPROMDONNA, ArrValorePedPromD[livello]);
    }

    // A pawn's diagonal target: a capture, or en passant right after the other
    // side's double step across it.
    bool CatturaPedone(int s, int a, int pezzo) {
        if ((Sc_P_C_CodP[a] & MASCHERACOLORE) == L::avversari) {
            if ((a >> 3) == L::rigaArrivo) return Promozioni(s, a, pezzo);
            return Salva(s, a, pezzo, 0, 0);
        }
        if (padre->CasPart == a + L::passo && padre->CasDest == a - L::passo &&
            padre->CodPMosso == PZPEDONE)
            Salva(s, a, pezzo, ESTENPASS, ArrValorePedone[livello]);
        return false;
    }

    bool Pedone(int s, int pezzo) {
        const int riga = s >> 3;
        const int colonna = s & 7;
        if (riga == L::rigaSettima) {
            // Such a pawn attacks the empty square the other king left or
            // crossed, which no capture of it can reveal.
            if (Arrocco && ((arcPadre == ESTARRCORTO && s == L::pedoneDopoCorto) ||
                (arcPadre == ESTARRLUNGO && s == L::pedoneDopoLungo)))
                return true;
            if (Sc_P_C_CodP[s + L::passo] == CASVUOTO && Promozioni(s, s + L::passo, pezzo))
                return true;
        } else if (Sc_P_C_CodP[s + L::passo] == CASVUOTO) {
            // Pushes land where no refusal can fall; their result is not read.
            Salva(s, s + L::passo, pezzo, 0, 0);
            if (riga == L::rigaDoppioPasso && Sc_P_C_CodP[s + 2 * L::passo] == CASVUOTO)
                Salva(s, s + 2 * L::passo, pezzo, 0, 0);
        }
        if (colonna != L::colonnaSenzaPresa1 && CatturaPedone(s, s + L::presa1, pezzo)) return true;
        if (colonna != L::colonnaSenzaPresa2 && CatturaPedone(s, s + L::presa2, pezzo)) return true;
        return false;
    }

    // Castling, after the king's steps: the lost-rights bits stand for king and
    // rook having left home; attacks on the king's path are caught by the
    // replies (the refused squares, the pawn rule).
    void Arrocchi(int s, int pezzo) {
        const int arrocco = ArrInfoArrocco[livello];
        if ((arrocco & (L::bitCorto | L::bitLungo)) == (L::bitCorto | L::bitLungo)) return;
        constexpr int r = L::casaInizioRiga;
        if (!(arrocco & L::bitCorto) && Sc_P_C_CodP[r + 5] == CASVUOTO &&
            Sc_P_C_CodP[r + 6] == CASVUOTO)
            Salva(s, r + 6, pezzo, ESTARRCORTO, VALOREARROCCO);
        if (!(arrocco & L::bitLungo) && Sc_P_C_CodP[r + 1] == CASVUOTO &&
            Sc_P_C_CodP[r + 2] == CASVUOTO && Sc_P_C_CodP[r + 3] == CASVUOTO)
            Salva(s, r + 2, pezzo, ESTARRLUNGO, VALOREARROCCO);
    }

    bool Re(int s, int pezzo) {
        if (Passi(s, pezzo, DeltaCasa_Re, DirezioniPossibili_Re)) return true;
        Arrocchi(s, pezzo);
        return false;
    }

    // The moves of the piece of kind `tipo` on s, stored with the kind `pezzo`.
    template <int Tipo>
    bool Pezzo(int s, int pezzo) {
        if constexpr (Tipo == PZDONNA)
            return Scorri<8>(s, pezzo, DeltaCasa_Donna, DirezioniPossibili_Donna);
        else if constexpr (Tipo == PZALFIERE)
            return Scorri<4>(s, pezzo, DeltaCasa_Alfiere, DirezioniPossibili_Alfiere);
        else if constexpr (Tipo == PZTORRE)
            return Scorri<4>(s, pezzo, DeltaCasa_Torre, DirezioniPossibili_Torre);
        else if constexpr (Tipo == PZCAVALLO)
            return Passi(s, pezzo, DeltaCasa_Cavallo, DirezioniPossibili_Cavallo);
        else if constexpr (Tipo == PZRE)
            return Re(s, pezzo);
        else
            return Pedone(s, pezzo);
    }
};

// The ply `livello`: every piece of the list in order, then the best move to slot 1.
template <int Colore, bool Arrocco>
int GeneraPseudoDopo(int livello, const structMossa& padre, int turno) {
    NrMosse[livello] = 0;
    Generatore<Colore, Arrocco> g(livello, turno, &padre, 1, -INFINITO, PosOrdMaxVal);
    const int* pezzi = Lato<Colore>::Pezzi();
    const int ub = Lato<Colore>::Ub();
    for (int i = 0; i <= ub; i++) {
        const int s = CasaVoce(pezzi[i]);
        const int tipo = TipoVoce(pezzi[i]);
        bool rifiutata;
        switch (tipo) {
            case PZDONNA: rifiutata = g.template Pezzo<PZDONNA>(s, tipo); break;
            case PZPEDONE: rifiutata = g.template Pezzo<PZPEDONE>(s, tipo); break;
            case PZALFIERE: rifiutata = g.template Pezzo<PZALFIERE>(s, tipo); break;
            case PZTORRE: rifiutata = g.template Pezzo<PZTORRE>(s, tipo); break;
            case PZCAVALLO: rifiutata = g.template Pezzo<PZCAVALLO>(s, tipo); break;
            default: rifiutata = g.template Pezzo<PZRE>(s, tipo); break;
        }
        if (rifiutata) {
            g.Riporta();
            return TRUE;
        }
    }
    g.Riporta();
    structMossa* lista = g.lista;
    NrMosse[livello] = g.n - 1;
    // Best move to slot 1, the last one stored into the hole it leaves.
    lista[1] = lista[g.pos];
    lista[g.pos] = lista[g.n];
    return FALSE;
}

template <int Colore>
int GeneraPseudo(int livello, const structMossa& padre, int turno) {
    p_MossaPadre = const_cast<structMossa*>(&padre);
    return (padre.EstMossa & 3) ? GeneraPseudoDopo<Colore, true>(livello, padre, turno)
                                : GeneraPseudoDopo<Colore, false>(livello, padre, turno);
}

// One generator of the tables, on the module variables. They may be called on
// any square: a pawn on its own last row, where none can stand, has no move
// (its push would leave the board).
template <int Colore, int Tipo>
int GeneraDalleVariabili() {
    if (Tipo == PZPEDONE && (CasaPartenza >> 3) == Lato<Colore>::rigaArrivo) return FALSE;
    Generatore<Colore> g(lev, Turno, p_MossaPadre, NMossep1, OrdMaxVal, PosOrdMaxVal);
    const bool rifiutata = g.template Pezzo<Tipo>(CasaPartenza, PzPezzoMosso);
    g.Riporta();
    return rifiutata ? TRUE : FALSE;
}

template <int Colore>
int CatturaPedoneDalleVariabili() {
    Generatore<Colore> g(lev, Turno, p_MossaPadre, NMossep1, OrdMaxVal, PosOrdMaxVal);
    const bool rifiutata = g.CatturaPedone(CasaPartenza, CasaDestinazione, PzPezzoMosso);
    g.Riporta();
    return rifiutata ? TRUE : FALSE;
}

}  // namespace

int GeneraPseudoBianchi() { return GeneraPseudo<BIANCO>(lev, Mosse[levm1][Z[levm1]], Turno); }
int GeneraPseudoNeri() { return GeneraPseudo<NERO>(lev, Mosse[levm1][Z[levm1]], Turno); }

int GeneraPly(int colore, int livello, const structMossa& padre) {
    return colore == NERO ? GeneraPseudo<NERO>(livello, padre, NERO)
                          : GeneraPseudo<BIANCO>(livello, padre, BIANCO);
}

int SalvaMossa() {
    // The colour only picks the own-piece tests, which a store does not make.
    Generatore<BIANCO> g(lev, Turno, p_MossaPadre, NMossep1, OrdMaxVal, PosOrdMaxVal);
    const bool rifiutata =
        g.Salva(CasaPartenza, CasaDestinazione, PzPezzoMosso, EstensMossa, ValoreMossa);
    g.Riporta();
    EstensMossa = 0;
    ValoreMossa = 0;
    return rifiutata ? TRUE : FALSE;
}

int GeneraDonnaBianco() { return GeneraDalleVariabili<BIANCO, PZDONNA>(); }
int GeneraPedoneBianco() { return GeneraDalleVariabili<BIANCO, PZPEDONE>(); }
int GeneraAlfiereBianco() { return GeneraDalleVariabili<BIANCO, PZALFIERE>(); }
int GeneraTorreBianco() { return GeneraDalleVariabili<BIANCO, PZTORRE>(); }
int GeneraCavalloBianco() { return GeneraDalleVariabili<BIANCO, PZCAVALLO>(); }
int GeneraReBianco() { return GeneraDalleVariabili<BIANCO, PZRE>(); }
int GeneraDonnaNero() { return GeneraDalleVariabili<NERO, PZDONNA>(); }
int GeneraPedoneNero() { return GeneraDalleVariabili<NERO, PZPEDONE>(); }
int GeneraAlfiereNero() { return GeneraDalleVariabili<NERO, PZALFIERE>(); }
int GeneraTorreNero() { return GeneraDalleVariabili<NERO, PZTORRE>(); }
int GeneraCavalloNero() { return GeneraDalleVariabili<NERO, PZCAVALLO>(); }
int GeneraReNero() { return GeneraDalleVariabili<NERO, PZRE>(); }
int GeneraPedoneBiancoSrv() { return CatturaPedoneDalleVariabili<BIANCO>(); }
int GeneraPedoneNeroSrv() { return CatturaPedoneDalleVariabili<NERO>(); }

const FncPezzo fgpb[NUMEROPEZZI] = {GeneraDonnaBianco,   GeneraPedoneBianco, GeneraAlfiereBianco,
                                    GeneraTorreBianco,   GeneraCavalloBianco, GeneraReBianco};
const FncPezzo fgpn[NUMEROPEZZI] = {GeneraDonnaNero, GeneraPedoneNero,  GeneraAlfiereNero,
                                    GeneraTorreNero, GeneraCavalloNero, GeneraReNero};

void ReimpostaGeneraPseudo() {
    CasaPartenza = 0;
    CasaDestinazione = 0;
    PzPezzoMosso = 0;
    EstensMossa = 0;
    ValoreMossa = 0;
    p_MossaPadre = &NessunaMossa;
    NMossep1 = 1;
    OrdMaxVal = -INFINITO;
    PosOrdMaxVal = 0;
}
