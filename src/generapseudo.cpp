// Pseudo-legal move generation, attack tests and the capture value functions.
//
// Generation is also the legality test of the move that led to the position:
// a move that could capture a king, or that lands on a square a castling king
// has just left or crossed, means the parent move was illegal.
#include "generapseudo.h"

#include "eseguimossaannullamossa.h"

#include <bit>
#include <initializer_list>

int CasaPartenza;
int CasaDestinazione;
int PzPezzoMosso;
int PzPezzoCatt;
int EstensMossa = 0;
int ValoreMossa = 0;
int Direzione;
structMossa* p_MossaPadre;
int MossaPadreEstArc;
int NMossep1 = 1;
int OrdMaxVal = -2147483647;
int PosOrdMaxVal = 0;

// ---------------------------------------------------------------------------
// Step tables

// Directions in table order; each offset is a change of row and column.
constexpr int DeltaCasa_Cavallo[8] = {-10, -17, -15, -6, 10, 17, 15, 6};
constexpr int DeltaCasa_Alfiere[4] = {-9, -7, 9, 7};
constexpr int DeltaCasa_Torre[4] = {-8, 1, 8, -1};
constexpr int DeltaCasa_Donna[8] = {-9, -8, -7, 1, 9, 8, 7, -1};
constexpr int DeltaCasa_Re[8] = {-9, -8, -7, 1, 9, 8, 7, -1};

namespace {

struct Passo {
    int riga;
    int colonna;
};

constexpr Passo PassiCavallo[8] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2},
                                   {1, 2},   {2, 1},   {2, -1}, {1, -2}};
constexpr Passo PassiAlfiere[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
constexpr Passo PassiTorre[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
constexpr Passo PassiDonna[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                 {1, 1},   {1, 0},   {1, -1}, {0, -1}};

// Bit d set when step d from the square stays on the board.
template <int N>
constexpr int MascheraDirezioni(const Passo (&passi)[N], int casa) {
    int maschera = 0;
    for (int d = 0; d < N; d++) {
        const int riga = (casa >> 3) + passi[d].riga;
        const int colonna = (casa & 7) + passi[d].colonna;
        if (riga >= 0 && riga < 8 && colonna >= 0 && colonna < 8) maschera |= 1 << d;
    }
    return maschera;
}

constexpr int DirCavallo(int casa) { return MascheraDirezioni(PassiCavallo, casa); }
constexpr int DirAlfiere(int casa) { return MascheraDirezioni(PassiAlfiere, casa); }
constexpr int DirTorre(int casa) { return MascheraDirezioni(PassiTorre, casa); }
constexpr int DirDonna(int casa) { return MascheraDirezioni(PassiDonna, casa); }

// The row and column steps must say the same as the square offsets.
template <int N>
constexpr bool PassiConcordi(const Passo (&passi)[N], const int (&delta)[N]) {
    for (int d = 0; d < N; d++)
        if (passi[d].riga * 8 + passi[d].colonna != delta[d]) return false;
    return true;
}
static_assert(PassiConcordi(PassiCavallo, DeltaCasa_Cavallo));
static_assert(PassiConcordi(PassiAlfiere, DeltaCasa_Alfiere));
static_assert(PassiConcordi(PassiTorre, DeltaCasa_Torre));
static_assert(PassiConcordi(PassiDonna, DeltaCasa_Donna));
static_assert(PassiConcordi(PassiDonna, DeltaCasa_Re));
static_assert(DirDonna(a8) == 56 && DirCavallo(a8) == 48 && DirTorre(h1) == 9);
static_assert(DirAlfiere(e4) == 15);

}  // namespace

#define DIR_RIGA(f, r)                                                                   \
    f(8 * (r) + 0), f(8 * (r) + 1), f(8 * (r) + 2), f(8 * (r) + 3), f(8 * (r) + 4),      \
        f(8 * (r) + 5), f(8 * (r) + 6), f(8 * (r) + 7)
#define DIR_TABELLA(f)                                                                   \
    {                                                                                    \
        DIR_RIGA(f, 0), DIR_RIGA(f, 1), DIR_RIGA(f, 2), DIR_RIGA(f, 3), DIR_RIGA(f, 4),  \
            DIR_RIGA(f, 5), DIR_RIGA(f, 6), DIR_RIGA(f, 7)                               \
    }

constexpr int DirezioniPossibili_Cavallo[NUMEROCASE] = DIR_TABELLA(DirCavallo);
constexpr int DirezioniPossibili_Alfiere[NUMEROCASE] = DIR_TABELLA(DirAlfiere);
constexpr int DirezioniPossibili_Torre[NUMEROCASE] = DIR_TABELLA(DirTorre);
constexpr int DirezioniPossibili_Donna[NUMEROCASE] = DIR_TABELLA(DirDonna);
constexpr int DirezioniPossibili_Re[NUMEROCASE] = DIR_TABELLA(DirDonna);

#undef DIR_TABELLA
#undef DIR_RIGA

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

// What differs between the colours.
template <int Colore>
struct Lato {
    static constexpr int propri = Colore == BIANCO ? CASCOLOREBIANCO : CASCOLORENERO;
    static constexpr int avversari = Colore == BIANCO ? CASCOLORENERO : CASCOLOREBIANCO;
    static constexpr int passo = Colore == BIANCO ? DIREZIONEBIANCO : DIREZIONENERO;
    static constexpr int rigaPromozione = Colore == BIANCO ? 1 : 6;  // a push from here promotes
    static constexpr int rigaDoppioPasso =
        Colore == BIANCO ? RIGAPARTENZAPEDONEBIANCO : RIGAPARTENZAPEDONENERO;
    static constexpr int rigaArrivo = Colore == BIANCO ? RIGAARRIVOBIANCO : RIGAARRIVONERO;
    // The pawn that attacks the empty square the other king left or crossed castling.
    static constexpr int pedoneDopoCorto = Colore == BIANCO ? d7 : d2;
    static constexpr int pedoneDopoLungo = Colore == BIANCO ? f7 : f2;
    // Capture targets in generation order: white takes towards the h-file
    // first, black towards the a-file; each with the column it cannot leave from.
    static constexpr int presa1 = Colore == BIANCO ? -7 : 7;
    static constexpr int colonnaSenzaPresa1 = Colore == BIANCO ? 7 : 0;
    static constexpr int presa2 = Colore == BIANCO ? -9 : 9;
    static constexpr int colonnaSenzaPresa2 = Colore == BIANCO ? 0 : 7;
    static constexpr int bitCorto = Colore == BIANCO ? 1 : 4;
    static constexpr int bitLungo = Colore == BIANCO ? 2 : 8;
    static constexpr int rigaCasa = Colore == BIANCO ? a1 : a8;  // first square of the home row
    static int* Pezzi() { return Colore == BIANCO ? ArrPezziBia : ArrPezziNeri; }
    static int Ub() { return Colore == BIANCO ? UBPezziBia : UBPezziNeri; }
};

// The squares a castling king left or crossed, which no reply may reach.
// `turno` is the side to move (Turno), whose generation this is.
inline void CaseVietate(int arcPadre, int turno, int& vietata1, int& vietata2) {
    vietata1 = -1;
    vietata2 = -1;
    if (arcPadre == ESTARRCORTO) {
        vietata1 = turno == NERO ? e1 : e8;
        vietata2 = turno == NERO ? f1 : f8;
    } else if (arcPadre == ESTARRLUNGO) {
        vietata1 = turno == NERO ? e1 : e8;
        vietata2 = turno == NERO ? d1 : d8;
    }
}

// A generation of the ply `livello` into its list: the running state of the module
// variables NMossep1, OrdMaxVal and PosOrdMaxVal, kept in registers.
template <int Colore>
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
        const int catt = Sc_P_C_CodP[a] & 7;
        // The side that moved last has left its king capturable, or its king
        // castled out of or through an attack.
        if (catt == PZRE || a == vietata1 || a == vietata2) return true;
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
        if (riga == L::rigaPromozione) {
            // Such a pawn attacks the empty square the other king left or
            // crossed, which no capture of it can reveal.
            if ((arcPadre == ESTARRCORTO && s == L::pedoneDopoCorto) ||
                (arcPadre == ESTARRLUNGO && s == L::pedoneDopoLungo))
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
        constexpr int r = L::rigaCasa;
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
template <int Colore>
int GeneraPseudo(int livello, const structMossa& padre, int turno) {
    p_MossaPadre = const_cast<structMossa*>(&padre);
    MossaPadreEstArc = padre.EstMossa & 3;
    NrMosse[livello] = 0;
    Generatore<Colore> g(livello, turno, &padre, 1, -2147483647, PosOrdMaxVal);
    const int* pezzi = Lato<Colore>::Pezzi();
    const int ub = Lato<Colore>::Ub();
    for (int i = 0; i <= ub; i++) {
        const int s = pezzi[i] >> 4;
        const int tipo = pezzi[i] & 7;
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

// One generator of the tables, on the module variables.
template <int Colore, int Tipo>
int GeneraDalleVariabili() {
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
    if (!rifiutata) PzPezzoCatt = Sc_P_C_CodP[CasaDestinazione] & 7;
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

// ---------------------------------------------------------------------------
// Bit sets

Insieme InsiemiPezzi[2][NUMEROPEZZI];
Insieme InsiemiColore[2];

void CostruisciInsiemi() {
    for (int c = 0; c < 2; c++) {
        for (int k = 0; k < NUMEROPEZZI; k++) InsiemiPezzi[c][k] = 0;
        InsiemiColore[c] = 0;
    }
    for (int i = 0; i <= UBPezziBia; i++) {
        const Insieme b = Insieme{1} << (ArrPezziBia[i] >> 4);
        InsiemiPezzi[BIANCO][ArrPezziBia[i] & 7] |= b;
        InsiemiColore[BIANCO] |= b;
    }
    for (int i = 0; i <= UBPezziNeri; i++) {
        const Insieme b = Insieme{1} << (ArrPezziNeri[i] >> 4);
        InsiemiPezzi[NERO][ArrPezziNeri[i] & 7] |= b;
        InsiemiColore[NERO] |= b;
    }
}

namespace {

constexpr Insieme Bit(int casa) { return Insieme{1} << casa; }

// Per square, what a knight or king reaches, and the squares of each queen
// direction up to the edge (direction order of DeltaCasa_Donna).
struct TabelleAttacchi {
    Insieme cavallo[NUMEROCASE];
    Insieme re[NUMEROCASE];
    Insieme raggio[8][NUMEROCASE];
};

constexpr TabelleAttacchi CostruisciTabelleAttacchi() {
    TabelleAttacchi t{};
    for (int s = 0; s < NUMEROCASE; s++) {
        for (int d = 0; d < 8; d++) {
            if (DirCavallo(s) & (1 << d)) t.cavallo[s] |= Bit(s + DeltaCasa_Cavallo[d]);
            if (DirDonna(s) & (1 << d)) t.re[s] |= Bit(s + DeltaCasa_Re[d]);
            for (int a = s; DirDonna(a) & (1 << d);) {
                a += DeltaCasa_Donna[d];
                t.raggio[d][s] |= Bit(a);
            }
        }
    }
    return t;
}

constexpr TabelleAttacchi Attacchi = CostruisciTabelleAttacchi();
static_assert(Attacchi.cavallo[a8] == (Bit(b6) | Bit(c7)));
static_assert(Attacchi.raggio[3][h1] == 0 && Attacchi.raggio[0][a8] == 0);

constexpr Insieme COLONNAA = 0x0101010101010101ULL;
constexpr Insieme COLONNAH = 0x8080808080808080ULL;
constexpr Insieme RIGA0 = 0xFFULL;                 // rank 8
constexpr Insieme RIGA7 = 0xFFULL << 56;           // rank 1

// The squares of direction D from s up to and including the first piece met.
// Past the edge the sentinel square's ray is empty (h1 has none of the
// increasing directions, a8 none of the decreasing ones).
template <int D>
[[gnu::always_inline]] inline Insieme Raggio(int s, Insieme occupate) {
    const Insieme r = Attacchi.raggio[D][s];
    const Insieme ostacoli = r & occupate;
    const int primo = DeltaCasa_Donna[D] > 0 ? std::countr_zero(ostacoli | Bit(63))
                                             : 63 - std::countl_zero(ostacoli | 1);
    return r ^ Attacchi.raggio[D][primo];
}

// Slider attacks by multiplication. For each square, the squares that can
// block a line (the rays without their last square) form a mask; the blockers
// under the mask times the square's number give, in their top bits, an index
// into the square's own table of attack sets. The numbers were found by a
// random search over sparse 64-bit numbers; the tables are built at start-up
// from the rays above, and a unit test checks them against the rays.
struct Magia {
    Insieme maschera;
    Insieme numero;
    unsigned spostamento;
    unsigned base;
};

constexpr Insieme NumeriTorre[NUMEROCASE] = {
    0x0080104000208004ULL, 0x2240200010004000ULL, 0x4100082000104100ULL, 0x0100042010020900ULL,
    0x0200020070680460ULL, 0x0500082201000400ULL, 0x9080408002000100ULL, 0x1200002080410402ULL,
    0x0200800020804000ULL, 0x0442002e00430080ULL, 0x2441001500200840ULL, 0x1004808008001000ULL,
    0x0408800800800400ULL, 0x0006800400620080ULL, 0x50040004081042a1ULL, 0x0018800080144100ULL,
    0x00400180008160d2ULL, 0x8100420020820100ULL, 0x0202020010408020ULL, 0x0091010010000822ULL,
    0x1000808004000800ULL, 0x2905808004000200ULL, 0x00000400011022c8ULL, 0x1080020011008044ULL,
    0x8080134a40002000ULL, 0x1800500240002000ULL, 0x4000410300200010ULL, 0x0008000880801000ULL,
    0x2061000500120800ULL, 0x0202000404001020ULL, 0x0000814400420810ULL, 0x4010609600044104ULL,
    0x0080002000400040ULL, 0x0000804001002108ULL, 0x0002600082801000ULL, 0x0040080080801000ULL,
    0x0000800800800401ULL, 0x0c00800200800400ULL, 0x0040081004000102ULL, 0x1003a481c2000114ULL,
    0x3840400820848008ULL, 0x8081008040110020ULL, 0x2002402001050010ULL, 0x1410002100110008ULL,
    0x2208000400088080ULL, 0x2002009048a20024ULL, 0x8000021061040008ULL, 0x0d4000840042002dULL,
    0x1800205081020200ULL, 0x000073c001008100ULL, 0x0001084010200100ULL, 0x0080082010420200ULL,
    0x3541004800100500ULL, 0x8004008004020080ULL, 0x8c100d0650180400ULL, 0x0008008104004200ULL,
    0x0002018018214102ULL, 0x0004104008802301ULL, 0x4040428010082202ULL, 0xa060c4a900a03001ULL,
    0x1011080010030301ULL, 0x0129000400080201ULL, 0x080110c60b181004ULL, 0x4000005400210082ULL
};
constexpr Insieme NumeriAlfiere[NUMEROCASE] = {
    0x05480803a4014208ULL, 0x0904081801002800ULL, 0x0010010045100002ULL, 0x9008049100010010ULL,
    0x041110401402422cULL, 0x100a013108180408ULL, 0x0084840121100000ULL, 0x021895480101c800ULL,
    0x8854408822808204ULL, 0x0810242460840100ULL, 0x8480424481070000ULL, 0x9102020a02000000ULL,
    0x2044040420002040ULL, 0x00021911284000a0ULL, 0x80c0004414244002ULL, 0x0040028088099000ULL,
    0x00102044e0128401ULL, 0x4805000208180500ULL, 0x0042011004044008ULL, 0x0440802802004402ULL,
    0x2021002820081040ULL, 0x1101210300884000ULL, 0x4000488402021014ULL, 0x2420428104208400ULL,
    0xa30a485040098800ULL, 0x4001044210040810ULL, 0x0004011002020401ULL, 0x01410800040040d0ULL,
    0x3001080441004000ULL, 0x0980808001082000ULL, 0x0802828005080890ULL, 0x0001015051044800ULL,
    0x0004022004082040ULL, 0x4802011008200210ULL, 0x101a004104102100ULL, 0xd4020080200a0200ULL,
    0x0040008020020020ULL, 0x8060240900002081ULL, 0x5268010100004830ULL, 0x8a14240041548050ULL,
    0x10082c4c8440a000ULL, 0x0002a82402001024ULL, 0x000100402880b008ULL, 0x0010082018040100ULL,
    0x0103084104000040ULL, 0x00400808a1000020ULL, 0x0120c81200490080ULL, 0x8201092421000080ULL,
    0x0441240120080c02ULL, 0xc00211008230320cULL, 0x0604005a08040010ULL, 0x0820008084110414ULL,
    0x4004c20435040000ULL, 0x4322902001210001ULL, 0x4840841408820404ULL, 0x0004504409042000ULL,
    0xa106220200e00808ULL, 0x0000054608410845ULL, 0xd011060884008801ULL, 0x00000c00812a0800ULL,
    0x0000d10010220220ULL, 0x0101418821081084ULL, 0x0000200304480880ULL, 0x2021080888840a40ULL
};

constexpr int VOCIMAGICHE = 102400 + 5248;  // rook tables, then bishop tables
Magia MagieTorre[NUMEROCASE];
Magia MagieAlfiere[NUMEROCASE];
Insieme AttacchiMagici[VOCIMAGICHE];

template <int D0, int D1, int D2, int D3>
Insieme RaggiDa(int s, Insieme occupate) {
    return Raggio<D0>(s, occupate) | Raggio<D1>(s, occupate) | Raggio<D2>(s, occupate) |
           Raggio<D3>(s, occupate);
}

// The ray without its last square, the one at the edge.
Insieme SenzaUltima(Insieme raggio, bool crescente) {
    if (raggio == 0) return 0;
    return raggio & ~(crescente ? Bit(63 - std::countl_zero(raggio)) : Bit(std::countr_zero(raggio)));
}

template <int D0, int D1, int D2, int D3>
unsigned CostruisciMagie(Magia* magie, const Insieme* numeri, unsigned base) {
    const int direzioni[4] = {D0, D1, D2, D3};
    for (int s = 0; s < NUMEROCASE; s++) {
        Magia& m = magie[s];
        m.maschera = 0;
        for (int d : direzioni)
            m.maschera |= SenzaUltima(Attacchi.raggio[d][s], DeltaCasa_Donna[d] > 0);
        m.numero = numeri[s];
        m.spostamento = 64 - std::popcount(m.maschera);
        m.base = base;
        // Every subset of the mask, by the carry-rippler.
        Insieme sotto = 0;
        do {
            AttacchiMagici[base + ((sotto * m.numero) >> m.spostamento)] =
                RaggiDa<D0, D1, D2, D3>(s, sotto);
            sotto = (sotto - m.maschera) & m.maschera;
        } while (sotto != 0);
        base += 1u << (64 - m.spostamento);
    }
    return base;
}

const bool MagiePronte = [] {
    const unsigned fine = CostruisciMagie<0, 2, 4, 6>(
        MagieAlfiere, NumeriAlfiere, CostruisciMagie<1, 3, 5, 7>(MagieTorre, NumeriTorre, 0));
    return fine == VOCIMAGICHE;
}();

[[gnu::always_inline]] inline Insieme Magico(const Magia& m, Insieme occupate) {
    return AttacchiMagici[m.base + (((occupate & m.maschera) * m.numero) >> m.spostamento)];
}

[[gnu::always_inline]] inline Insieme Diagonali(int s, Insieme occupate) {
    return Magico(MagieAlfiere[s], occupate);
}

[[gnu::always_inline]] inline Insieme Ortogonali(int s, Insieme occupate) {
    return Magico(MagieTorre[s], occupate);
}

}  // namespace

bool VerificaAttacchiScorrevoli() {
    if (!MagiePronte) return false;
    for (int s = 0; s < NUMEROCASE; s++) {
        for (const bool torre : {true, false}) {
            const Magia& m = torre ? MagieTorre[s] : MagieAlfiere[s];
            Insieme sotto = 0;
            do {
                // Squares off the mask must not change the answer either.
                for (const Insieme fuori : {Insieme{0}, Insieme{~m.maschera & 0x5A3C99E7C3A5665AULL}}) {
                    const Insieme occupate = sotto | fuori;
                    const Insieme atteso = torre ? RaggiDa<1, 3, 5, 7>(s, occupate)
                                                 : RaggiDa<0, 2, 4, 6>(s, occupate);
                    if ((torre ? Ortogonali(s, occupate) : Diagonali(s, occupate)) != atteso)
                        return false;
                }
                sotto = (sotto - m.maschera) & m.maschera;
            } while (sotto != 0);
        }
    }
    return true;
}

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

}  // namespace

// ---------------------------------------------------------------------------
// Leaf plies
//
// The moves of a leaf ply are never made: the search reads only whether the
// parent move was legal, whether there is any move, and the best value. All
// three come from the attack sets of the side's pieces, without walking a
// move: the targets of its moves are the squares its pieces attack that hold
// no piece of its own, the pawns' captures, pushes, en passant and castling.
// A refusal anywhere refuses the whole ply, and the best value is a maximum,
// so the order of the moves never mattered here.

namespace {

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

    int massimo = -2147483647;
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
    const int presa = Sc_P_C_CodP[a] & 7;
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

int GeneraFogliaPly(int colore, int livello, const structMossa& padre) {
    return colore == NERO ? GeneraFoglia<NERO>(livello, padre, NERO)
                          : GeneraFoglia<BIANCO>(livello, padre, BIANCO);
}

int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio) {
    return colore == NERO ? FogliaDopo<NERO>(livello, m, bilancio)
                          : FogliaDopo<BIANCO>(livello, m, bilancio);
}

// ---------------------------------------------------------------------------
// Attack tests: only used to tell checkmate from stalemate.

namespace {

// Does the piece of kind `tipo` on s attack the king coded `reBersaglio`?
template <int Colore>
bool Attacca(int s, int tipo) {
    constexpr int reBersaglio = Colore == BIANCO ? RENERO : REBIANCO;
    auto passi = [&](const int* delta, const int* direzioni) {
        const int possibili = direzioni[s];
        for (int d = 0; d < 8; d++)
            if ((possibili & (1 << d)) && (Sc_P_C_CodP[s + delta[d]] & 15) == reBersaglio)
                return true;
        return false;
    };
    auto scorri = [&](const int* delta, const int* direzioni, int nDirezioni) {
        for (int d = 0; d < nDirezioni; d++) {
            const int bit = 1 << d;
            for (int a = s; direzioni[a] & bit;) {
                a += delta[d];
                const int cella = Sc_P_C_CodP[a];
                if ((cella & 15) == reBersaglio) return true;
                if (cella != CASVUOTO) break;
            }
        }
        return false;
    };
    switch (tipo) {
        case PZDONNA: return scorri(DeltaCasa_Donna, DirezioniPossibili_Donna, 8);
        case PZALFIERE: return scorri(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4);
        case PZTORRE: return scorri(DeltaCasa_Torre, DirezioniPossibili_Torre, 4);
        case PZCAVALLO: return passi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo);
        case PZPEDONE: {
            using L = Lato<Colore>;
            const int colonna = s & 7;
            return (colonna != L::colonnaSenzaPresa1 &&
                    (Sc_P_C_CodP[s + L::presa1] & 15) == reBersaglio) ||
                   (colonna != L::colonnaSenzaPresa2 &&
                    (Sc_P_C_CodP[s + L::presa2] & 15) == reBersaglio);
        }
        default: return false;  // a king never counts as giving check
    }
}

template <int Colore, int Tipo>
int ScaccoDalleVariabili() {
    return Attacca<Colore>(CasaPartenza, Tipo) ? TRUE : FALSE;
}

template <int Colore>
int Scacco() {
    const int* pezzi = Lato<Colore>::Pezzi();
    const int ub = Lato<Colore>::Ub();
    for (int i = 0; i <= ub; i++) {
        CasaPartenza = pezzi[i] >> 4;
        PzPezzoMosso = pezzi[i] & 7;
        if (Attacca<Colore>(CasaPartenza, PzPezzoMosso)) return TRUE;
    }
    return FALSE;
}

}  // namespace

int ScaccoDonnaBianco() { return ScaccoDalleVariabili<BIANCO, PZDONNA>(); }
int ScaccoAlfiereBianco() { return ScaccoDalleVariabili<BIANCO, PZALFIERE>(); }
int ScaccoTorreBianco() { return ScaccoDalleVariabili<BIANCO, PZTORRE>(); }
int ScaccoCavalloBianco() { return ScaccoDalleVariabili<BIANCO, PZCAVALLO>(); }
int ScaccoPedoneBianco() { return ScaccoDalleVariabili<BIANCO, PZPEDONE>(); }
int ScaccoDonnaNero() { return ScaccoDalleVariabili<NERO, PZDONNA>(); }
int ScaccoAlfiereNero() { return ScaccoDalleVariabili<NERO, PZALFIERE>(); }
int ScaccoTorreNero() { return ScaccoDalleVariabili<NERO, PZTORRE>(); }
int ScaccoCavalloNero() { return ScaccoDalleVariabili<NERO, PZCAVALLO>(); }
int ScaccoPedoneNero() { return ScaccoDalleVariabili<NERO, PZPEDONE>(); }
int ScaccoReRetFalse() { return FALSE; }

const FncPezzo fscb[NUMEROPEZZI] = {ScaccoDonnaBianco,   ScaccoPedoneBianco,  ScaccoAlfiereBianco,
                                    ScaccoTorreBianco,   ScaccoCavalloBianco, ScaccoReRetFalse};
const FncPezzo fscn[NUMEROPEZZI] = {ScaccoDonnaNero, ScaccoPedoneNero,  ScaccoAlfiereNero,
                                    ScaccoTorreNero, ScaccoCavalloNero, ScaccoReRetFalse};

int ScaccoBianchi() { return Scacco<BIANCO>(); }
int ScaccoNeri() { return Scacco<NERO>(); }

void ReimpostaGeneraPseudo() {
    CasaPartenza = 0;
    CasaDestinazione = 0;
    PzPezzoMosso = 0;
    PzPezzoCatt = 0;
    EstensMossa = 0;
    ValoreMossa = 0;
    Direzione = 0;
    p_MossaPadre = nullptr;
    MossaPadreEstArc = 0;
    NMossep1 = 1;
    OrdMaxVal = -2147483647;
    PosOrdMaxVal = 0;
}
