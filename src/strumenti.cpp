// Support for tests and developer tools: loading a position, checking the
// position's invariants, counting move paths.
#include "strumenti.h"

#include <cstring>
#include <sstream>

#include "eseguimossaannullamossa.h"
#include "generapseudo.h"
#include "mainconsole.h"
#include "storiaparita.h"

// ---------------------------------------------------------------------------
// FEN

namespace {

int CodiceDaLettera(char c) {
    switch (c) {
        case 'Q': return DONNABIANCO;
        case 'P': return PEDONEBIANCO;
        case 'B': return ALFIEREBIANCO;
        case 'R': return TORREBIANCO;
        case 'N': return CAVALLOBIANCO;
        case 'K': return REBIANCO;
        case 'q': return DONNANERO;
        case 'p': return PEDONENERO;
        case 'b': return ALFIERENERO;
        case 'r': return TORRENERO;
        case 'n': return CAVALLONERO;
        case 'k': return RENERO;
        default: return -1;
    }
}

// A castling letter: the bit of the castling word it clears, and where its
// king and rook must stand.
struct DirittoArrocco {
    char lettera;
    int bit;
    int casaRe, codiceRe;
    int casaTorre, codiceTorre;
};
constexpr DirittoArrocco DirittiArrocco[] = {
    {'K', 1, e1, REBIANCO, h1, TORREBIANCO},
    {'Q', 2, e1, REBIANCO, a1, TORREBIANCO},
    {'k', 4, e8, RENERO, h8, TORRENERO},
    {'q', 8, e8, RENERO, a8, TORRENERO},
};

bool NumeroNonNegativo(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool CaricaPosizioneFEN(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> campi;
    for (std::string campo; in >> campo;) campi.push_back(campo);
    if (campi.size() < 2 || campi.size() > 6) return false;
    const std::string& disposizione = campi[0];
    const std::string& lato = campi[1];
    const std::string arrocchi = campi.size() > 2 ? campi[2] : "-";
    const std::string enPassant = campi.size() > 3 ? campi[3] : "-";
    for (std::size_t i = 4; i < campi.size(); i++)
        if (!NumeroNonNegativo(campi[i])) return false;

    // Placement, ranks 8 to 1: square order a8 = 0 ... h1 = 63.
    int codici[NUMEROCASE];
    int casa = 0;
    int colonna = 0;
    int pezzi[2] = {0, 0};
    for (char c : disposizione) {
        if (c == '/') {
            if (colonna != 8 || casa >= NUMEROCASE) return false;
            colonna = 0;
        } else if (c >= '1' && c <= '8') {
            const int vuote = c - '0';
            if (colonna + vuote > 8) return false;
            for (int k = 0; k < vuote; k++) codici[casa++] = CASVUOTO;
            colonna += vuote;
        } else {
            const int codice = CodiceDaLettera(c);
            if (codice < 0 || colonna >= 8) return false;
            // A pawn on its first or last rank would step off the board.
            const int riga = casa >> 3;
            if ((codice & 7) == PZPEDONE && (riga == 0 || riga == 7)) return false;
            if (++pezzi[codice >> 3] > 16) return false;
            codici[casa++] = codice;
            colonna++;
        }
    }
    if (casa != NUMEROCASE || colonna != 8) return false;

    int turno;
    if (lato == "w") turno = BIANCO;
    else if (lato == "b") turno = NERO;
    else return false;

    // Rights missing from the field are lost. A right whose king or rook is not
    // at home is lost as well: castling would move a rook that is not there.
    int infoArrocco = 1 | 2 | 4 | 8;
    if (arrocchi != "-") {
        for (char c : arrocchi) {
            const DirittoArrocco* diritto = nullptr;
            for (const DirittoArrocco& d : DirittiArrocco)
                if (d.lettera == c) diritto = &d;
            if (!diritto || arrocchi.find(c) != arrocchi.rfind(c)) return false;
            if (codici[diritto->casaRe] == diritto->codiceRe &&
                codici[diritto->casaTorre] == diritto->codiceTorre)
                infoArrocco &= ~diritto->bit;
        }
    }

    // En passant: the double step that led here, which the generator reads as the parent move.
    structMossa padre{};
    if (enPassant != "-") {
        if (enPassant.size() != 2 || enPassant[0] < 'a' || enPassant[0] > 'h') return false;
        const int t = (enPassant[0] - 'a') + (8 - (enPassant[1] - '0')) * 8;
        if (turno == BIANCO) {
            // Black stepped from t - 8 to t + 8.
            if (enPassant[1] != '6' || codici[t] != CASVUOTO || codici[t - 8] != CASVUOTO ||
                codici[t + 8] != PEDONENERO)
                return false;
            padre = {t - 8, t + 8, PZPEDONE, PZVUOTO, 0, 0};
        } else {
            if (enPassant[1] != '3' || codici[t] != CASVUOTO || codici[t + 8] != CASVUOTO ||
                codici[t - 8] != PEDONEBIANCO)
                return false;
            padre = {t + 8, t - 8, PZPEDONE, PZVUOTO, 0, 0};
        }
    }

    // Well formed: set the position up as a new game does.
    UBPezziBia = -1;
    UBPezziNeri = -1;
    for (int s = 0; s < NUMEROCASE; s++) {
        const int codice = codici[s];
        if (codice == CASVUOTO) {
            Sc_P_C_CodP[s] = CASVUOTO;
            continue;
        }
        Sc_P_C_CodP[s] = (InizArrPezzi(codice, s) << 4) | codice;
    }

    ColoreProgramma = VUOTO;
    TurnoPartita = turno;
    Turno = turno;
    for (int i = 0; i < MAXLEV; i++) {
        Z[i] = 0;
        ArrInfoArrocco[i] = 0;
        ArrValMax[i] = -2147483647;
        ArrOrdPezzCasPart[i] = 0;
    }
    StoriaResetPartita();
    ArrStoriaInfoArrocco[0] = infoArrocco;
    ArrMossePartita[0] = padre;
    Mosse[0][0] = padre;
    Z[0] = 0;
    ArrInfoArrocco[1] = infoArrocco;
    lev = 1;
    levm1 = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Invariants

namespace {

bool Errore(std::string* errore, const std::string& testo) {
    if (errore) *errore = testo;
    return false;
}

bool VerificaLista(const char* nome, const int* pezzi, int ub, int coloreBit, std::string* errore) {
    if (ub < -1 || ub > 15) return Errore(errore, std::string(nome) + ": UB " + std::to_string(ub));
    for (int i = 0; i <= ub; i++) {
        const int e = pezzi[i];
        const auto dove = [&] {
            return std::string(nome) + "[" + std::to_string(i) + "] = " + std::to_string(e);
        };
        if (e < 0 || e >= (NUMEROCASE << 4) || (e & 8) != 0 || (e & 7) > PZRE)
            return Errore(errore, dove() + ": not a square and a piece kind");
        const int atteso = (i << 4) | coloreBit | (e & 7);
        if (Sc_P_C_CodP[e >> 4] != atteso)
            return Errore(errore, dove() + ": cell " + std::to_string(e >> 4) + " holds " +
                                      std::to_string(Sc_P_C_CodP[e >> 4]) + ", expected " +
                                      std::to_string(atteso));
    }
    return true;
}

}  // namespace

bool VerificaInvarianti(std::string* errore) {
    if (!VerificaLista("ArrPezziBia", ArrPezziBia, UBPezziBia, CASCOLOREBIANCO, errore)) return false;
    if (!VerificaLista("ArrPezziNeri", ArrPezziNeri, UBPezziNeri, CASCOLORENERO, errore)) return false;
    int occupate[2] = {0, 0};
    for (int s = 0; s < NUMEROCASE; s++) {
        const int c = Sc_P_C_CodP[s];
        if (c == CASVUOTO) continue;
        const auto dove = [&] { return "cell " + std::to_string(s) + " = " + std::to_string(c); };
        if (c < 0 || c > 0xFF || (c & 7) > PZRE) return Errore(errore, dove() + ": not a piece");
        const bool nero = (c & CASCOLORENERO) != 0;
        const int* lista = nero ? ArrPezziNeri : ArrPezziBia;
        const int ub = nero ? UBPezziNeri : UBPezziBia;
        const int i = c >> 4;
        if (i > ub) return Errore(errore, dove() + ": index beyond the list");
        if (lista[i] != ((s << 4) | (c & 7)))
            return Errore(errore, dove() + ": list entry " + std::to_string(i) + " is " +
                                      std::to_string(lista[i]));
        occupate[nero ? 1 : 0]++;
    }
    if (occupate[0] != UBPezziBia + 1 || occupate[1] != UBPezziNeri + 1)
        return Errore(errore, "occupied cells " + std::to_string(occupate[0]) + "/" +
                                  std::to_string(occupate[1]) + " for list sizes " +
                                  std::to_string(UBPezziBia + 1) + "/" +
                                  std::to_string(UBPezziNeri + 1));
    return true;
}

bool VerificaRe(std::string* errore) {
    int re[2] = {0, 0};
    for (int i = 0; i <= UBPezziBia; i++) re[0] += (ArrPezziBia[i] & 7) == PZRE;
    for (int i = 0; i <= UBPezziNeri; i++) re[1] += (ArrPezziNeri[i] & 7) == PZRE;
    if (re[0] != 1 || re[1] != 1)
        return Errore(errore, "kings: white " + std::to_string(re[0]) + ", black " +
                                  std::to_string(re[1]));
    return true;
}

// ---------------------------------------------------------------------------
// Perft

namespace {

// Generates the ply `ply` for the side in Turno, the parent being Mosse[ply-1][Z[ply-1]].
// TRUE means the parent move was illegal.
int GeneraPly(int ply) {
    lev = ply;
    levm1 = ply - 1;
    return Turno == BIANCO ? GeneraPseudoBianchi() : GeneraPseudoNeri();
}

// Makes move i of ply `ply` and generates the replies; true when the move was legal.
// The move stays made: Annulla takes it back.
bool Esegui(int ply, int i) {
    lev = ply;
    levm1 = ply - 1;
    Z[ply] = i;
    if (Turno == BIANCO) EseguiMossaBianco();
    else EseguiMossaNero();
    Turno ^= 1;
    return GeneraPly(ply + 1) == FALSE;
}

void Annulla(int ply) {
    Turno ^= 1;
    lev = ply;
    levm1 = ply - 1;
    if (Turno == BIANCO) TornaIndietroBianco();
    else TornaIndietroNero();
}

// Paths of `depth` plies (>= 1) below ply `ply`, whose list is already generated.
unsigned long long ContaSotto(int ply, int depth) {
    unsigned long long nodi = 0;
    const int nr = NrMosse[ply];
    for (int i = 1; i <= nr; i++) {
        if (Esegui(ply, i)) nodi += depth == 1 ? 1 : ContaSotto(ply + 1, depth - 1);
        Annulla(ply);
    }
    Z[ply] = 0;
    return nodi;
}

// Saves what a count disturbs besides the move lists, and puts it back.
struct StatoConteggio {
    int lev, levm1, turno;
    int z[MAXLEV];
    StatoConteggio() : lev(::lev), levm1(::levm1), turno(Turno) { std::memcpy(z, Z, sizeof z); }
    ~StatoConteggio() {
        ::lev = lev;
        ::levm1 = levm1;
        Turno = turno;
        std::memcpy(Z, z, sizeof z);
    }
};

}  // namespace

unsigned long long Perft(int depth) {
    if (depth <= 0) return 1;
    if (depth > PERFTMAXPROFONDITA) return 0;
    StatoConteggio stato;
    // The side to move can capture a king: not a position of a game.
    if (GeneraPly(1) != FALSE) return 0;
    return ContaSotto(1, depth);
}

std::vector<PerftRamo> PerftDivisa(int depth) {
    std::vector<PerftRamo> rami;
    if (depth <= 0 || depth > PERFTMAXPROFONDITA) return rami;
    StatoConteggio stato;
    if (GeneraPly(1) != FALSE) return rami;
    for (int i = 1; i <= NrMosse[1]; i++) {
        if (Esegui(1, i)) {
            const unsigned long long nodi = depth == 1 ? 1 : ContaSotto(2, depth - 1);
            rami.push_back({Mosse[1][i], nodi});
        }
        Annulla(1);
    }
    return rami;
}

std::string DaMossaACoordinate(const structMossa& Mossa) {
    std::string testo;
    testo += static_cast<char>('a' + (Mossa.CasPart & 7));
    testo += static_cast<char>('8' - (Mossa.CasPart >> 3));
    testo += static_cast<char>('a' + (Mossa.CasDest & 7));
    testo += static_cast<char>('8' - (Mossa.CasDest >> 3));
    if (Mossa.EstMossa == ESTPROMDONNA) testo += 'q';
    else if (Mossa.EstMossa == ESTPROMCAV) testo += 'n';
    return testo;
}
