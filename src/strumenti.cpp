// Checking the position's invariants, and a position loaded without a game's
// checks: for the tests. The program uses none of it.
#include "strumenti.h"

#include <cstring>


// ---------------------------------------------------------------------------
// Invariants

namespace {

// Cross-checks the two forms in which a position is held, the board cells and the piece lists of
// each colour, and loads test positions from FEN text. A list entry gives a square and a kind, a
// cell gives a list index, a colour and a kind, and the checks follow these links in both
// directions. The castling check builds on the plain one, while the king count stands apart and
// reads the lists alone. Each check stops at the first mismatch, and its message passes through
// one helper that returns false.
bool Errore(std::string* errore, const std::string& testo) {
    if (errore) *errore = testo;
    return false;
}

// Follows the links from list to board. Because the expected cell includes the index i, two
// entries naming the same square cannot both pass.
bool VerificaLista(const char* nome, const int* pezzi, int ub, int coloreBit, std::string* errore) {
    // The bound is the last used index: -1 is an empty list and 15 a full one of 16 pieces.
    if (ub < -1 || ub > 15) return Errore(errore, std::string(nome) + ": UB " + std::to_string(ub));
    for (int i = 0; i <= ub; i++) {
        const int e = pezzi[i];
        // A lambda, so that the text is built only when a check fails.
        const auto dove = [&] {
            return std::string(nome) + "[" + std::to_string(i) + "] = " + std::to_string(e);
        };
        // Must come before the board is read, since CasaVoce(e) serves as an index there. An entry
        // carrying the black bit is refused for either list: the colour is added from coloreBit.
        if (e < 0 || e >= Voce(NUMEROCASE, 0) || (e & CASCOLORENERO) != 0 || TipoVoce(e) > PZRE)
            return Errore(errore, dove() + ": not a square and a piece kind");
        const int atteso = Cella(i, coloreBit | TipoVoce(e));
        if (Sc_P_C_CodP[CasaVoce(e)] != atteso)
            return Errore(errore, dove() + ": cell " + std::to_string(CasaVoce(e)) + " holds " +
                                      std::to_string(Sc_P_C_CodP[CasaVoce(e)]) + ", expected " +
                                      std::to_string(atteso));
    }
    return true;
}

}  // namespace

// The lists go first, which also proves both bounds to be in range before the second pass relies
// on them. That pass goes from board to list and finds pieces standing on a cell that no entry
// accounts for.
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
        // Guards the read of lista[i] below, as entries past the bound are not live and may hold
        // anything.
        if (i > ub) return Errore(errore, dove() + ": index beyond the list");
        if (lista[i] != Voce(s, TipoCella(c)))
            return Errore(errore, dove() + ": list entry " + std::to_string(i) + " is " +
                                      std::to_string(lista[i]));
        occupate[nero ? 1 : 0]++;
    }
    // The bounds are last indices, hence the + 1: a bound of 15 must match 16 occupied cells.
    if (occupate[0] != UBPezziBia + 1 || occupate[1] != UBPezziNeri + 1)
        return Errore(errore, "occupied cells " + std::to_string(occupate[0]) + "/" +
                                  std::to_string(occupate[1]) + " for list sizes " +
                                  std::to_string(UBPezziBia + 1) + "/" +
                                  std::to_string(UBPezziNeri + 1));
    return true;
}

// Castling is looked at only once board and lists agree, so a failure here concerns the rights
// alone.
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
        // A set bit means the right is gone, and then nothing is asked of its squares. With only
        // ARRBIANCOCORTO clear, just e1 and h1 are looked at.
        if (infoArrocco & d.bit) continue;
        if (CodiceCella(Sc_P_C_CodP[d.casaRe]) != d.re || CodiceCella(Sc_P_C_CodP[d.casaTorre]) != d.torre)
            return Errore(errore, std::string("castling right ") + d.nome + " kept (word " +
                                      std::to_string(infoArrocco) + ") without king and rook at home");
    }
    return true;
}

// Counts from the lists without testing their bounds or the board, so its answer means most after
// VerificaInvarianti has passed.
bool VerificaRe(std::string* errore) {
    int re[2] = {0, 0};
    for (int i = 0; i <= UBPezziBia; i++) re[0] += TipoVoce(ArrPezziBia[i]) == PZRE;
    for (int i = 0; i <= UBPezziNeri; i++) re[1] += TipoVoce(ArrPezziNeri[i]) == PZRE;
    if (re[0] != 1 || re[1] != 1)
        return Errore(errore, "kings: white " + std::to_string(re[0]) + ", black " +
                                  std::to_string(re[1]));
    return true;
}

bool CaricaPosizioneProva(const std::string& fen, std::string* errore) {
    PosizioneLetta letta;
    // ImpostaPosizione is reached only with text that LeggiFEN accepted; on refusal the reason is
    // left in errore.
    if (!LeggiFEN(fen, letta, errore)) return false;
    ImpostaPosizione(letta);
    return true;
}
