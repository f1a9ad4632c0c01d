// Pseudo-legal move generation, attack tests and the capture value functions.
//
// Generation is also the legality test of the move that led to the position:
// a move that could capture a king, or that lands on a square a castling king
// has just left or crossed, means the parent move was illegal.
#include "generapseudo.h"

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
// Storing a move

namespace {

// The store, inlined into every generator: it runs once per pseudo-legal move.
[[gnu::always_inline]] inline int Salva() {
    const int cella = Sc_P_C_CodP[CasaDestinazione];
    // The side that moved last has left its king capturable.
    if ((cella & 7) == PZRE) {
        EstensMossa = 0;
        ValoreMossa = 0;
        return TRUE;
    }
    // After a castling, reaching the square the king left or crossed means the
    // king castled out of or through an attack.
    if (MossaPadreEstArc == ESTARRCORTO) {
        if (Turno == NERO ? (CasaDestinazione == e1 || CasaDestinazione == f1)
                          : (CasaDestinazione == e8 || CasaDestinazione == f8)) {
            EstensMossa = 0;
            ValoreMossa = 0;
            return TRUE;
        }
    } else if (MossaPadreEstArc == ESTARRLUNGO) {
        if (Turno == NERO ? (CasaDestinazione == e1 || CasaDestinazione == d1)
                          : (CasaDestinazione == e8 || CasaDestinazione == d8)) {
            EstensMossa = 0;
            ValoreMossa = 0;
            return TRUE;
        }
    }
    NMossep1++;
    PzPezzoCatt = cella & 7;
    // An empty target is worth nothing (ValoreVuoto); skip the call for the common case.
    ValoreMossa = ValoreMossa + (PzPezzoCatt == PZVUOTO ? 0 : fValPz[PzPezzoCatt]()) -
                  p_MossaPadre->ValoreNodo;
    // Strictly greater: among equal values the first generated move wins slot 1.
    if (ValoreMossa > OrdMaxVal) {
        OrdMaxVal = ValoreMossa;
        PosOrdMaxVal = NMossep1;
    }
    // No bound test: DIMLISTAMOSSE leaves room for more moves than any position has.
    Mosse[lev][NMossep1] = {CasaPartenza, CasaDestinazione, PzPezzoMosso,
                            PzPezzoCatt,  EstensMossa,      ValoreMossa};
    EstensMossa = 0;
    ValoreMossa = 0;
    return FALSE;
}

}  // namespace

int SalvaMossa() { return Salva(); }

// ---------------------------------------------------------------------------
// Generation of a ply

namespace {

// Walks the mover's list; `ub` is read once per piece since generation never changes it.
inline int GeneraPseudo(const int* pezzi, const int& ub, const FncPezzo* generatori) {
    OrdMaxVal = -2147483647;
    NrMosse[lev] = 0;
    NMossep1 = 1;
    p_MossaPadre = &Mosse[levm1][Z[levm1]];
    MossaPadreEstArc = p_MossaPadre->EstMossa & 3;
    for (int i = 0; i <= ub; i++) {
        CasaPartenza = pezzi[i] >> 4;
        PzPezzoMosso = pezzi[i] & 7;
        if (generatori[PzPezzoMosso]() != FALSE) return TRUE;
    }
    structMossa* lista = Mosse[lev];
    NrMosse[lev] = NMossep1 - 1;
    // Best move to slot 1, the last one stored into the hole it leaves.
    lista[1] = lista[PosOrdMaxVal];
    lista[PosOrdMaxVal] = lista[NMossep1];
    return FALSE;
}

// Knight and king: one step in each direction.
inline int GeneraPassi(const int* delta, const int* direzioni, int colorePropri) {
    const int possibili = direzioni[CasaPartenza];
    for (Direzione = 0; Direzione < 8; Direzione++) {
        if (!(possibili & (1 << Direzione))) continue;
        CasaDestinazione = CasaPartenza + delta[Direzione];
        if ((Sc_P_C_CodP[CasaDestinazione] & MASCHERACOLORE) != colorePropri)
            if (Salva() != FALSE) return TRUE;
    }
    return FALSE;
}

// Bishop, rook, queen: each direction outward until a piece stops it.
inline int GeneraScorrendo(const int* delta, const int* direzioni, int nDirezioni,
                           int colorePropri) {
    for (Direzione = 0; Direzione < nDirezioni; Direzione++) {
        const int bit = 1 << Direzione;
        CasaDestinazione = CasaPartenza;
        while (direzioni[CasaDestinazione] & bit) {
            CasaDestinazione += delta[Direzione];
            const int cella = Sc_P_C_CodP[CasaDestinazione];
            if ((cella & MASCHERACOLORE) != colorePropri)
                if (Salva() != FALSE) return TRUE;
            if (cella != CASVUOTO) break;
        }
    }
    return FALSE;
}

// Knight promotion first, then queen.
inline int SalvaPromozioni() {
    EstensMossa = ESTPROMCAV;
    ValoreMossa = ArrValorePedPromC[lev];
    if (Salva() != FALSE) return TRUE;
    EstensMossa = ESTPROMDONNA;
    ValoreMossa = ArrValorePedPromD[lev];
    return Salva();
}

}  // namespace

int GeneraPseudoBianchi() { return GeneraPseudo(ArrPezziBia, UBPezziBia, fgpb); }
int GeneraPseudoNeri() { return GeneraPseudo(ArrPezziNeri, UBPezziNeri, fgpn); }

// ---------------------------------------------------------------------------
// White generators

int GeneraDonnaBianco() {
    return GeneraScorrendo(DeltaCasa_Donna, DirezioniPossibili_Donna, 8, CASCOLOREBIANCO);
}

int GeneraAlfiereBianco() {
    return GeneraScorrendo(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4, CASCOLOREBIANCO);
}

int GeneraTorreBianco() {
    return GeneraScorrendo(DeltaCasa_Torre, DirezioniPossibili_Torre, 4, CASCOLOREBIANCO);
}

int GeneraCavalloBianco() {
    return GeneraPassi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo, CASCOLOREBIANCO);
}

int GeneraReBianco() {
    if (GeneraPassi(DeltaCasa_Re, DirezioniPossibili_Re, CASCOLOREBIANCO) != FALSE) return TRUE;
    // Castling: the lost-rights bits stand for king and rook having left home;
    // attacks on the king's path are caught by the replies (SalvaMossa, pawn rule).
    const int arrocco = ArrInfoArrocco[lev];
    if ((arrocco & 3) == 3) return FALSE;
    if (!(arrocco & 1) && Sc_P_C_CodP[f1] == CASVUOTO && Sc_P_C_CodP[g1] == CASVUOTO) {
        CasaDestinazione = g1;
        EstensMossa = ESTARRCORTO;
        ValoreMossa = VALOREARROCCO;
        Salva();
    }
    if (!(arrocco & 2) && Sc_P_C_CodP[b1] == CASVUOTO && Sc_P_C_CodP[c1] == CASVUOTO &&
        Sc_P_C_CodP[d1] == CASVUOTO) {
        CasaDestinazione = c1;
        EstensMossa = ESTARRLUNGO;
        ValoreMossa = VALOREARROCCO;
        Salva();
    }
    return FALSE;
}

int GeneraPedoneBiancoSrv() {
    const int cella = Sc_P_C_CodP[CasaDestinazione];
    if ((cella & MASCHERACOLORE) == CASCOLORENERO) {
        if ((CasaDestinazione >> 3) == RIGAARRIVOBIANCO) return SalvaPromozioni();
        return Salva();
    }
    // En passant: the parent was a pawn's double step across the target.
    const structMossa& padre = *p_MossaPadre;
    if (padre.CasPart == CasaDestinazione - 8 && padre.CasDest == CasaDestinazione + 8 &&
        padre.CodPMosso == PZPEDONE) {
        EstensMossa = ESTENPASS;
        ValoreMossa = ArrValorePedone[lev];
        Salva();
    }
    return FALSE;
}

int GeneraPedoneBianco() {
    const int s = CasaPartenza;
    const int riga = s >> 3;
    const int colonna = s & 7;
    if (riga == 1) {
        // Such a pawn attacks the empty square the black king left or crossed,
        // which no capture of it can reveal.
        if ((MossaPadreEstArc == ESTARRCORTO && s == d7) ||
            (MossaPadreEstArc == ESTARRLUNGO && s == f7))
            return TRUE;
        if (Sc_P_C_CodP[s + DIREZIONEBIANCO] == CASVUOTO) {
            CasaDestinazione = s + DIREZIONEBIANCO;
            if (SalvaPromozioni() != FALSE) return TRUE;
        }
    } else if (Sc_P_C_CodP[s + DIREZIONEBIANCO] == CASVUOTO) {
        CasaDestinazione = s + DIREZIONEBIANCO;
        Salva();
        if (riga == RIGAPARTENZAPEDONEBIANCO && Sc_P_C_CodP[s + 2 * DIREZIONEBIANCO] == CASVUOTO) {
            CasaDestinazione = s + 2 * DIREZIONEBIANCO;
            Salva();
        }
    }
    if (colonna != 7) {
        CasaDestinazione = s - 7;
        if (GeneraPedoneBiancoSrv() != FALSE) return TRUE;
    }
    if (colonna != 0) {
        CasaDestinazione = s - 9;
        if (GeneraPedoneBiancoSrv() != FALSE) return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Black generators

int GeneraDonnaNero() {
    return GeneraScorrendo(DeltaCasa_Donna, DirezioniPossibili_Donna, 8, CASCOLORENERO);
}

int GeneraAlfiereNero() {
    return GeneraScorrendo(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4, CASCOLORENERO);
}

int GeneraTorreNero() {
    return GeneraScorrendo(DeltaCasa_Torre, DirezioniPossibili_Torre, 4, CASCOLORENERO);
}

int GeneraCavalloNero() {
    return GeneraPassi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo, CASCOLORENERO);
}

int GeneraReNero() {
    if (GeneraPassi(DeltaCasa_Re, DirezioniPossibili_Re, CASCOLORENERO) != FALSE) return TRUE;
    const int arrocco = ArrInfoArrocco[lev];
    if ((arrocco & 12) == 12) return FALSE;
    if (!(arrocco & 4) && Sc_P_C_CodP[f8] == CASVUOTO && Sc_P_C_CodP[g8] == CASVUOTO) {
        CasaDestinazione = g8;
        EstensMossa = ESTARRCORTO;
        ValoreMossa = VALOREARROCCO;
        Salva();
    }
    if (!(arrocco & 8) && Sc_P_C_CodP[b8] == CASVUOTO && Sc_P_C_CodP[c8] == CASVUOTO &&
        Sc_P_C_CodP[d8] == CASVUOTO) {
        CasaDestinazione = c8;
        EstensMossa = ESTARRLUNGO;
        ValoreMossa = VALOREARROCCO;
        Salva();
    }
    return FALSE;
}

int GeneraPedoneNeroSrv() {
    const int cella = Sc_P_C_CodP[CasaDestinazione];
    if ((cella & MASCHERACOLORE) == CASCOLOREBIANCO) {
        if ((CasaDestinazione >> 3) == RIGAARRIVONERO) return SalvaPromozioni();
        return Salva();
    }
    const structMossa& padre = *p_MossaPadre;
    if (padre.CasPart == CasaDestinazione + 8 && padre.CasDest == CasaDestinazione - 8 &&
        padre.CodPMosso == PZPEDONE) {
        EstensMossa = ESTENPASS;
        ValoreMossa = ArrValorePedone[lev];
        Salva();
    }
    return FALSE;
}

int GeneraPedoneNero() {
    const int s = CasaPartenza;
    const int riga = s >> 3;
    const int colonna = s & 7;
    if (riga == 6) {
        if ((MossaPadreEstArc == ESTARRCORTO && s == d2) ||
            (MossaPadreEstArc == ESTARRLUNGO && s == f2))
            return TRUE;
        if (Sc_P_C_CodP[s + DIREZIONENERO] == CASVUOTO) {
            CasaDestinazione = s + DIREZIONENERO;
            if (SalvaPromozioni() != FALSE) return TRUE;
        }
    } else if (Sc_P_C_CodP[s + DIREZIONENERO] == CASVUOTO) {
        CasaDestinazione = s + DIREZIONENERO;
        Salva();
        if (riga == RIGAPARTENZAPEDONENERO && Sc_P_C_CodP[s + 2 * DIREZIONENERO] == CASVUOTO) {
            CasaDestinazione = s + 2 * DIREZIONENERO;
            Salva();
        }
    }
    if (colonna != 0) {
        CasaDestinazione = s + 7;
        if (GeneraPedoneNeroSrv() != FALSE) return TRUE;
    }
    if (colonna != 7) {
        CasaDestinazione = s + 9;
        if (GeneraPedoneNeroSrv() != FALSE) return TRUE;
    }
    return FALSE;
}

const FncPezzo fgpb[NUMEROPEZZI] = {GeneraDonnaBianco,   GeneraPedoneBianco, GeneraAlfiereBianco,
                                    GeneraTorreBianco,   GeneraCavalloBianco, GeneraReBianco};
const FncPezzo fgpn[NUMEROPEZZI] = {GeneraDonnaNero, GeneraPedoneNero,  GeneraAlfiereNero,
                                    GeneraTorreNero, GeneraCavalloNero, GeneraReNero};

// ---------------------------------------------------------------------------
// Leaf plies
//
// The moves of a leaf ply are never made: the search reads only whether the
// parent move was legal, whether there is any move, and the best value. This
// walks the same moves with the same refusals and values as the generators
// above, in local variables and without storing a record. Which move is met
// first does not matter here: any refusal makes the whole ply illegal, and the
// best value does not depend on the order.

namespace {

template <int Colore>
int GeneraFoglia() {
    constexpr int propri = Colore == BIANCO ? CASCOLOREBIANCO : CASCOLORENERO;
    constexpr int avversari = Colore == BIANCO ? CASCOLORENERO : CASCOLOREBIANCO;
    constexpr int passo = Colore == BIANCO ? DIREZIONEBIANCO : DIREZIONENERO;
    constexpr int rigaPromozionePush = Colore == BIANCO ? 1 : 6;
    constexpr int rigaDoppioPasso = Colore == BIANCO ? RIGAPARTENZAPEDONEBIANCO : RIGAPARTENZAPEDONENERO;
    constexpr int rigaArrivo = Colore == BIANCO ? RIGAARRIVOBIANCO : RIGAARRIVONERO;
    const int* const pezzi = Colore == BIANCO ? ArrPezziBia : ArrPezziNeri;
    const int ub = Colore == BIANCO ? UBPezziBia : UBPezziNeri;

    NrMosse[lev] = 0;
    const structMossa& padre = Mosse[levm1][Z[levm1]];
    const int arcPadre = padre.EstMossa & 3;

    // The squares a castling king left or crossed, as the store refuses them.
    int vietata1 = -1;
    int vietata2 = -1;
    if (arcPadre == ESTARRCORTO) {
        vietata1 = Turno == NERO ? e1 : e8;
        vietata2 = Turno == NERO ? f1 : f8;
    } else if (arcPadre == ESTARRLUNGO) {
        vietata1 = Turno == NERO ? e1 : e8;
        vietata2 = Turno == NERO ? d1 : d8;
    }
    // A pawn that attacks the empty square the castling king left or crossed.
    int pedoneVietato = -1;
    if (arcPadre == ESTARRCORTO) pedoneVietato = Colore == BIANCO ? d7 : d2;
    if (arcPadre == ESTARRLUNGO) pedoneVietato = Colore == BIANCO ? f7 : f2;

    const int valori[8] = {ArrValoreDonna[lev], ArrValorePedone[lev], ArrValoreAlfiere[lev],
                           ArrValoreTorre[lev], ArrValoreCavallo[lev], 1, 0, 0};
    const int promC = ArrValorePedPromC[lev];
    const int promD = ArrValorePedPromD[lev];
    const int enPassant = ArrValorePedone[lev];

    int nMosse = 0;
    int massimo = -2147483647;
    bool quieta = false;  // a slider's quiet move was met: the best value is at least 0
    // One move to the square t worth `extra` besides what it captures; true
    // when the store would refuse it.
    auto mossa = [&](int t, int extra) {
        const int cella = Sc_P_C_CodP[t];
        if ((cella & 7) == PZRE || t == vietata1 || t == vietata2) return true;
        nMosse++;
        const int v = extra + valori[cella & 7];
        if (v > massimo) massimo = v;
        return false;
    };
    auto passi = [&](int s, const int* delta, const int* direzioni) {
        const int possibili = direzioni[s];
        for (int d = 0; d < 8; d++) {
            if (!(possibili & (1 << d))) continue;
            const int t = s + delta[d];
            if ((Sc_P_C_CodP[t] & MASCHERACOLORE) != propri && mossa(t, 0)) return true;
        }
        return false;
    };
    auto scorri = [&](int s, const int* delta, const int* direzioni, int nDirezioni) {
        for (int d = 0; d < nDirezioni; d++) {
            const int bit = 1 << d;
            int t = s;
            while (direzioni[t] & bit) {
                t += delta[d];
                const int cella = Sc_P_C_CodP[t];
                if (cella == CASVUOTO) {
                    // The common case, a quiet step: worth nothing, refused only
                    // on a castling king's squares.
                    if (t == vietata1 || t == vietata2) return true;
                    nMosse++;
                    quieta = true;
                    continue;
                }
                if ((cella & MASCHERACOLORE) != propri && mossa(t, 0)) return true;
                break;
            }
        }
        return false;
    };
    auto catturaPedone = [&](int t) {
        if ((Sc_P_C_CodP[t] & MASCHERACOLORE) == avversari) {
            if ((t >> 3) == rigaArrivo) return mossa(t, promC) || mossa(t, promD);
            return mossa(t, 0);
        }
        if (padre.CasPart == t + passo && padre.CasDest == t - passo && padre.CodPMosso == PZPEDONE)
            return mossa(t, enPassant);
        return false;
    };

    for (int i = 0; i <= ub; i++) {
        const int s = pezzi[i] >> 4;
        bool rifiutata = false;
        switch (pezzi[i] & 7) {
            case PZDONNA: rifiutata = scorri(s, DeltaCasa_Donna, DirezioniPossibili_Donna, 8); break;
            case PZALFIERE: rifiutata = scorri(s, DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4); break;
            case PZTORRE: rifiutata = scorri(s, DeltaCasa_Torre, DirezioniPossibili_Torre, 4); break;
            case PZCAVALLO: rifiutata = passi(s, DeltaCasa_Cavallo, DirezioniPossibili_Cavallo); break;
            case PZRE: {
                rifiutata = passi(s, DeltaCasa_Re, DirezioniPossibili_Re);
                if (rifiutata) break;
                const int arrocco = ArrInfoArrocco[lev];
                const int corto = Colore == BIANCO ? 1 : 4;
                const int lungo = Colore == BIANCO ? 2 : 8;
                const int riga = Colore == BIANCO ? 56 : 0;  // first square of the home row
                if (!(arrocco & corto) && Sc_P_C_CodP[riga + 5] == CASVUOTO &&
                    Sc_P_C_CodP[riga + 6] == CASVUOTO)
                    rifiutata = mossa(riga + 6, VALOREARROCCO);
                if (!rifiutata && !(arrocco & lungo) && Sc_P_C_CodP[riga + 1] == CASVUOTO &&
                    Sc_P_C_CodP[riga + 2] == CASVUOTO && Sc_P_C_CodP[riga + 3] == CASVUOTO)
                    rifiutata = mossa(riga + 2, VALOREARROCCO);
                break;
            }
            case PZPEDONE: {
                const int riga = s >> 3;
                const int colonna = s & 7;
                if (riga == rigaPromozionePush) {
                    if (s == pedoneVietato) return TRUE;
                    if (Sc_P_C_CodP[s + passo] == CASVUOTO)
                        rifiutata = mossa(s + passo, promC) || mossa(s + passo, promD);
                } else if (Sc_P_C_CodP[s + passo] == CASVUOTO) {
                    rifiutata = mossa(s + passo, 0);
                    if (!rifiutata && riga == rigaDoppioPasso && Sc_P_C_CodP[s + 2 * passo] == CASVUOTO)
                        rifiutata = mossa(s + 2 * passo, 0);
                }
                // White takes towards the h-file first, black towards the a-file.
                if (!rifiutata && colonna != (Colore == BIANCO ? 7 : 0))
                    rifiutata = catturaPedone(s + passo + (Colore == BIANCO ? 1 : -1));
                if (!rifiutata && colonna != (Colore == BIANCO ? 0 : 7))
                    rifiutata = catturaPedone(s + passo + (Colore == BIANCO ? -1 : 1));
                break;
            }
            default: break;
        }
        if (rifiutata) return TRUE;
    }
    if (quieta && massimo < 0) massimo = 0;
    NrMosse[lev] = nMosse;
    OrdMaxVal = massimo - padre.ValoreNodo;
    return FALSE;
}

}  // namespace

int GeneraFogliaBianchi() { return GeneraFoglia<BIANCO>(); }
int GeneraFogliaNeri() { return GeneraFoglia<NERO>(); }

// ---------------------------------------------------------------------------
// Attack tests: only used to tell checkmate from stalemate.

namespace {

inline int AttaccaPassi(const int* delta, const int* direzioni, int reBersaglio) {
    const int possibili = direzioni[CasaPartenza];
    for (Direzione = 0; Direzione < 8; Direzione++) {
        if (!(possibili & (1 << Direzione))) continue;
        CasaDestinazione = CasaPartenza + delta[Direzione];
        if ((Sc_P_C_CodP[CasaDestinazione] & 15) == reBersaglio) return TRUE;
    }
    return FALSE;
}

inline int AttaccaScorrendo(const int* delta, const int* direzioni, int nDirezioni,
                            int reBersaglio) {
    for (Direzione = 0; Direzione < nDirezioni; Direzione++) {
        const int bit = 1 << Direzione;
        CasaDestinazione = CasaPartenza;
        while (direzioni[CasaDestinazione] & bit) {
            CasaDestinazione += delta[Direzione];
            const int cella = Sc_P_C_CodP[CasaDestinazione];
            if ((cella & 15) == reBersaglio) return TRUE;
            if (cella != CASVUOTO) break;
        }
    }
    return FALSE;
}

inline int Scacco(const int* pezzi, const int& ub, const FncPezzo* test) {
    for (int i = 0; i <= ub; i++) {
        CasaPartenza = pezzi[i] >> 4;
        PzPezzoMosso = pezzi[i] & 7;
        if (test[PzPezzoMosso]() != FALSE) return TRUE;
    }
    return FALSE;
}

}  // namespace

int ScaccoDonnaBianco() {
    return AttaccaScorrendo(DeltaCasa_Donna, DirezioniPossibili_Donna, 8, RENERO);
}
int ScaccoAlfiereBianco() {
    return AttaccaScorrendo(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4, RENERO);
}
int ScaccoTorreBianco() {
    return AttaccaScorrendo(DeltaCasa_Torre, DirezioniPossibili_Torre, 4, RENERO);
}
int ScaccoCavalloBianco() {
    return AttaccaPassi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo, RENERO);
}
int ScaccoPedoneBianco() {
    const int colonna = CasaPartenza & 7;
    if (colonna != 7) {
        CasaDestinazione = CasaPartenza - 7;
        if ((Sc_P_C_CodP[CasaDestinazione] & 15) == RENERO) return TRUE;
    }
    if (colonna != 0) {
        CasaDestinazione = CasaPartenza - 9;
        if ((Sc_P_C_CodP[CasaDestinazione] & 15) == RENERO) return TRUE;
    }
    return FALSE;
}

int ScaccoDonnaNero() {
    return AttaccaScorrendo(DeltaCasa_Donna, DirezioniPossibili_Donna, 8, REBIANCO);
}
int ScaccoAlfiereNero() {
    return AttaccaScorrendo(DeltaCasa_Alfiere, DirezioniPossibili_Alfiere, 4, REBIANCO);
}
int ScaccoTorreNero() {
    return AttaccaScorrendo(DeltaCasa_Torre, DirezioniPossibili_Torre, 4, REBIANCO);
}
int ScaccoCavalloNero() {
    return AttaccaPassi(DeltaCasa_Cavallo, DirezioniPossibili_Cavallo, REBIANCO);
}
int ScaccoPedoneNero() {
    const int colonna = CasaPartenza & 7;
    if (colonna != 0) {
        CasaDestinazione = CasaPartenza + 7;
        if ((Sc_P_C_CodP[CasaDestinazione] & 15) == REBIANCO) return TRUE;
    }
    if (colonna != 7) {
        CasaDestinazione = CasaPartenza + 9;
        if ((Sc_P_C_CodP[CasaDestinazione] & 15) == REBIANCO) return TRUE;
    }
    return FALSE;
}

// A king never counts as giving check.
int ScaccoReRetFalse() { return FALSE; }

const FncPezzo fscb[NUMEROPEZZI] = {ScaccoDonnaBianco,   ScaccoPedoneBianco,  ScaccoAlfiereBianco,
                                    ScaccoTorreBianco,   ScaccoCavalloBianco, ScaccoReRetFalse};
const FncPezzo fscn[NUMEROPEZZI] = {ScaccoDonnaNero, ScaccoPedoneNero,  ScaccoAlfiereNero,
                                    ScaccoTorreNero, ScaccoCavalloNero, ScaccoReRetFalse};

int ScaccoBianchi() { return Scacco(ArrPezziBia, UBPezziBia, fscb); }
int ScaccoNeri() { return Scacco(ArrPezziNeri, UBPezziNeri, fscn); }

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
