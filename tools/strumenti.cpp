// Support for tests and developer tools: checking the position's invariants,
// counting move paths. The program links none of this.
#include "strumenti.h"

#include <cstring>

#include "eseguimossaannullamossa.h"
#include "foglia.h"
#include "generapseudo.h"
#include "insiemi.h"

// ---------------------------------------------------------------------------
// Invariants

namespace {

// The result is false whatever the text, so a check can report and fail in one return statement. A
// null errore drops the text.
bool Errore(std::string* errore, const std::string& testo) {
    if (errore) *errore = testo;
    return false;
}

// Checks the list-to-board direction. ub is the index of the last entry, so -1 is an empty list
// and 15 a full one of sixteen.
bool VerificaLista(const char* nome, const int* pezzi, int ub, int coloreBit, std::string* errore) {
    if (ub < -1 || ub > 15) return Errore(errore, std::string(nome) + ": UB " + std::to_string(ub));
    for (int i = 0; i <= ub; i++) {
        const int e = pezzi[i];
        const auto dove = [&] {
            return std::string(nome) + "[" + std::to_string(i) + "] = " + std::to_string(e);
        };
        // An entry carries no colour bit, since the list itself tells the colour. The range is
        // tested before CasaVoce(e) serves as a board index below.
        if (e < 0 || e >= Voce(NUMEROCASE, 0) || (e & CASCOLORENERO) != 0 || TipoVoce(e) > PZRE)
            return Errore(errore, dove() + ": not a square and a piece kind");
        // The cell must name this very index, so two entries on one square can't both pass: the
        // cell can match only one of them.
        const int atteso = Cella(i, coloreBit | TipoVoce(e));
        if (Sc_P_C_CodP[CasaVoce(e)] != atteso)
            return Errore(errore, dove() + ": cell " + std::to_string(CasaVoce(e)) + " holds " +
                                      std::to_string(Sc_P_C_CodP[CasaVoce(e)]) + ", expected " +
                                      std::to_string(atteso));
    }
    return true;
}

}  // namespace

// Goes from the lists to the board, then from the board back to the lists, and stops at the first
// mismatch. Kings are not counted here; VerificaRe does that.
bool VerificaInvarianti(std::string* errore) {
    if (!VerificaLista("ArrPezziBia", ArrPezziBia, UBPezziBia, CASCOLOREBIANCO, errore)) return false;
    if (!VerificaLista("ArrPezziNeri", ArrPezziNeri, UBPezziNeri, CASCOLORENERO, errore)) return false;
    int occupate[2] = {0, 0};
    for (int s = 0; s < NUMEROCASE; s++) {
        const int c = Sc_P_C_CodP[s];
        if (c == CASVUOTO) continue;
        const auto dove = [&] { return "cell " + std::to_string(s) + " = " + std::to_string(c); };
        if (c < 0 || c > (MASCHERAINDICE | MASCHERACODICE) || TipoCella(c) > PZRE) return Errore(errore, dove() + ": not a piece");
        const bool nero = (c & CASCOLORENERO) != 0;
        const int* lista = nero ? ArrPezziNeri : ArrPezziBia;
        const int ub = nero ? UBPezziNeri : UBPezziBia;
        const int i = IndiceCella(c);
        // Must come before lista[i] is read, as entries past ub are not part of the list.
        if (i > ub) return Errore(errore, dove() + ": index beyond the list");
        if (lista[i] != Voce(s, TipoCella(c)))
            return Errore(errore, dove() + ": list entry " + std::to_string(i) + " is " +
                                      std::to_string(lista[i]));
        occupate[nero ? 1 : 0]++;
    }
    // UB is a last index, hence the + 1: a side with UB 15 must occupy 16 cells.
    if (occupate[0] != UBPezziBia + 1 || occupate[1] != UBPezziNeri + 1)
        return Errore(errore, "occupied cells " + std::to_string(occupate[0]) + "/" +
                                  std::to_string(occupate[1]) + " for list sizes " +
                                  std::to_string(UBPezziBia + 1) + "/" +
                                  std::to_string(UBPezziNeri + 1));
    return true;
}

bool VerificaInvarianti(int infoArrocco, std::string* errore) {
    if (!VerificaInvarianti(errore)) return false;
    // A right still held (its bit clear) needs its king and rook at home.
    struct Diritto {
        int bit, casaRe, re, casaTorre, torre;
        const char* nome;
    };
    constexpr Diritto diritti[] = {
        {ARRBIANCOCORTO, e1, REBIANCO, h1, TORREBIANCO, "K"},
        {ARRBIANCOLUNGO, e1, REBIANCO, a1, TORREBIANCO, "Q"},
        {ARRNEROCORTO, e8, RENERO, h8, TORRENERO, "k"},
        {ARRNEROLUNGO, e8, RENERO, a8, TORRENERO, "q"},
    };
    for (const Diritto& d : diritti) {
        if (infoArrocco & d.bit) continue;
        // CodiceCella leaves the list index out of the comparison, so it doesn't matter where king
        // and rook stand in their lists.
        if (CodiceCella(Sc_P_C_CodP[d.casaRe]) != d.re || CodiceCella(Sc_P_C_CodP[d.casaTorre]) != d.torre)
            return Errore(errore, std::string("castling right ") + d.nome + " kept (word " +
                                      std::to_string(infoArrocco) + ") without king and rook at home");
    }
    return true;
}

// Counts from the lists alone, so the result speaks for the board only if VerificaInvarianti holds
// too.
bool VerificaRe(std::string* errore) {
    int re[2] = {0, 0};
    for (int i = 0; i <= UBPezziBia; i++) re[0] += TipoVoce(ArrPezziBia[i]) == PZRE;
    for (int i = 0; i <= UBPezziNeri; i++) re[1] += TipoVoce(ArrPezziNeri[i]) == PZRE;
    if (re[0] != 1 || re[1] != 1)
        return Errore(errore, "kings: white " + std::to_string(re[0]) + ", black " +
                                  std::to_string(re[1]));
    return true;
}

// ---------------------------------------------------------------------------
// Moves at a given ply

int GeneraAlLivello(int ply) {
    // The generators take no arguments: the ply reaches them through these globals. A result other
    // than FALSE means the side to move can capture the king.
    lev = ply;
    levm1 = ply - 1;
    return Turno == BIANCO ? GeneraPseudoBianchi() : GeneraPseudoNeri();
}

// i counts from 1 in the list of this ply, which must already be generated.
void EseguiAlLivello(int ply, int i) {
    lev = ply;
    levm1 = ply - 1;
    Z[ply] = i;
    if (Turno == BIANCO) EseguiMossaBianco();
    else EseguiMossaNero();
    // Flipped only after the make, which is chosen by the side that moves.
    Turno ^= 1;
}

// Mirror of EseguiAlLivello: Turno goes back first, so that the mover's own undo is chosen. Moves
// must be taken back in reverse order.
void AnnullaAlLivello(int ply) {
    Turno ^= 1;
    lev = ply;
    levm1 = ply - 1;
    if (Turno == BIANCO) TornaIndietroBianco();
    else TornaIndietroNero();
}

// ---------------------------------------------------------------------------
// Perft

namespace {

// Makes move i of ply `ply` and generates the replies; true when the move was legal.
// The move stays made: AnnullaAlLivello takes it back.
bool Esegui(int ply, int i) {
    // Legality shows only in the replies: if they include a king capture, the move was illegal.
    // For a legal move, the list at ply + 1 is then ready for ContaSotto.
    EseguiAlLivello(ply, i);
    return GeneraAlLivello(ply + 1) == FALSE;
}

// Paths of `depth` plies (>= 1) below ply `ply`, whose list is already generated.
unsigned long long ContaSotto(int ply, int depth) {
    // At depth 2 from the start position, the loop makes 20 moves and each adds the 20 replies
    // counted at depth 1, giving 400.
    unsigned long long nodi = 0;
    const int nr = NrMosse[ply];
    if (depth == 1) {
        // Only each move's legality is left to find, without making the move
        // (the bit sets were built by Perft).
        lev = ply;
        levm1 = ply - 1;
        return static_cast<unsigned long long>(ContaMosseLegali(Turno, ply));
    }
    for (int i = 1; i <= nr; i++) {
        if (Esegui(ply, i)) nodi += depth == 1 ? 1 : ContaSotto(ply + 1, depth - 1);
        // Needed for illegal moves as well, because Esegui leaves them on the board.
        AnnullaAlLivello(ply);
    }
    Z[ply] = 0;
    return nodi;
}

// Saves what a count disturbs besides the move lists, and puts it back.
struct StatoConteggio {
    int lev, levm1, turno;
    int z[MAXLEV];
    // The members hide the globals of the same name, hence the :: prefixes.
    StatoConteggio() : lev(::lev), levm1(::levm1), turno(Turno) { std::memcpy(z, Z, sizeof z); }
    ~StatoConteggio() {
        ::lev = lev;
        ::levm1 = levm1;
        Turno = turno;
        std::memcpy(Z, z, sizeof z);
    }
};

}  // namespace

// Depth 0 counts the position itself as one path. A result of 0 can mean a refused depth or
// position, but also mate or stalemate.
unsigned long long Perft(int depth) {
    if (depth <= 0) return 1;
    if (depth > PERFTMAXPROFONDITA) return 0;
    // Must precede the first GeneraAlLivello, which already changes lev and levm1. Its destructor
    // restores the state on the early return too.
    StatoConteggio stato;
    CostruisciInsiemi();
    // The side to move can capture a king: not a position of a game.
    if (GeneraAlLivello(1) != FALSE) return 0;
    return ContaSotto(1, depth);
}

// Does the root loop of ContaSotto but keeps one count per legal move, in generator order. Unlike
// Perft, it gives an empty result for depth 0.
std::vector<PerftRamo> PerftDivisa(int depth) {
    std::vector<PerftRamo> rami;
    if (depth <= 0 || depth > PERFTMAXPROFONDITA) return rami;
    StatoConteggio stato;
    CostruisciInsiemi();
    if (GeneraAlLivello(1) != FALSE) return rami;
    for (int i = 1; i <= NrMosse[1]; i++) {
        if (Esegui(1, i)) {
            // ContaSotto needs a depth of at least 1, so the last ply is counted here. A legal
            // move that mates gets a branch with 0 at depth 2 or more.
            const unsigned long long nodi = depth == 1 ? 1 : ContaSotto(2, depth - 1);
            rami.push_back({Mosse[1][i], nodi});
        }
        AnnullaAlLivello(1);
    }
    return rami;
}

// The text is read into letta first, and ImpostaPosizione runs only if that succeeded, so a
// refused FEN is never set up.
bool CaricaPosizioneProva(const std::string& fen, std::string* errore) {
    PosizioneLetta letta;
    if (!LeggiFEN(fen, letta, errore)) return false;
    ImpostaPosizione(letta);
    return true;
}
