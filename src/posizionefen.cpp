// FEN text: loading a position from it and writing the position as it.
#include "posizionefen.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

#include "generapseudo.h"
#include "partita.h"
#include "storiaparita.h"
#include "varesterne.h"

namespace {

// The letter's case picks the colour. Anything else gives -1, including the digits '0' and '9',
// which the placement loop does not take as runs of empty squares.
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
    // The castling word records losses: a set bit means the right is gone, so granting a right
    // clears its bit.
    int bit;
    int casaRe, codiceRe;
    int casaTorre, codiceTorre;
};
// CampiPosizioneFEN writes the rights in this order, so reordering the rows would change the text
// from KQkq and with it any comparison of positions by text.
constexpr DirittoArrocco DirittiArrocco[] = {
    {'K', ARRBIANCOCORTO, e1, REBIANCO, h1, TORREBIANCO},
    {'Q', ARRBIANCOLUNGO, e1, REBIANCO, a1, TORREBIANCO},
    {'k', ARRNEROCORTO, e8, RENERO, h8, TORRENERO},
    {'q', ARRNEROLUNGO, e8, RENERO, a8, TORRENERO},
};

const char* const NOMECOLORE[2] = {"white", "black"};

bool NumeroNonNegativo(const std::string& s) {
    // At most nine digits, so an accepted counter is no greater than 999999999 and fits a 32-bit
    // int. A sign is refused by the loop below.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Returns false in every case, so a caller can refuse and leave in one statement; with a null
// errore the reason is dropped.
bool Rifiuta(std::string* errore, const std::string& perche) {
    if (errore) *errore = perche;
    return false;
}

char LetteraDaCodice(int codice) {
    // Indexed by the low three bits of the piece code, so the order must follow the numbering of
    // the piece kinds. Only six letters exist: an empty cell must be filtered out before the call,
    // as CampiPosizioneFEN does.
    static const char lettere[] = "qpbrnk";
    const char c = lettere[codice & 7];
    return (codice & CASCOLORENERO) ? c : static_cast<char>(c - 'a' + 'A');
}

bool Illeggibile(std::string* errore, const std::string& cosa) {
    return Rifiuta(errore, "unreadable FEN: " + cosa);
}

}  // namespace

// Fills letta while it parses, so after a false return its contents may be half written and must
// not be used. The checks run from unreadable text to positions that read well but cannot be held,
// and the first failure decides the message.
bool LeggiFEN(const std::string& fen, PosizioneLetta& letta, std::string* errore) {
    std::istringstream in(fen);
    std::vector<std::string> campi;
    for (std::string campo; in >> campo;) campi.push_back(campo);
    if (campi.size() < 2 || campi.size() > 6)
        return Illeggibile(errore, "expected 2 to 6 fields, got " + std::to_string(campi.size()));
    const std::string& disposizione = campi[0];
    const std::string& lato = campi[1];
    // A missing castling field reads as "-", so a two-field FEN has no castling rights, even with
    // kings and rooks at home.
    const std::string arrocchi = campi.size() > 2 ? campi[2] : "-";
    const std::string enPassant = campi.size() > 3 ? campi[3] : "-";
    for (std::size_t i = 4; i < campi.size(); i++)
        if (!NumeroNonNegativo(campi[i])) return Illeggibile(errore, "move counter " + campi[i]);

    // Placement, ranks 8 to 1: square order a8 = 0 ... h1 = 63.
    int(&codici)[NUMEROCASE] = letta.codici;
    int casa = 0;
    int colonna = 0;
    int pezzi[2] = {0, 0};
    // Only noted during the loop and refused further down, so that a text with a later syntax
    // error is reported as unreadable first.
    bool pedoneFuoriPosto = false;
    for (char c : disposizione) {
        if (c == '/') {
            // A slash is accepted only after a full rank and before the board is full. With the
            // column checks below, this keeps casa from passing 64 and codici from being overrun;
            // a trailing slash after rank 1 is refused here.
            if (colonna != 8 || casa >= NUMEROCASE) return Illeggibile(errore, "rank of the wrong length");
            colonna = 0;
        } else if (c >= '1' && c <= '8') {
            const int vuote = c - '0';
            if (colonna + vuote > 8) return Illeggibile(errore, "rank of the wrong length");
            for (int k = 0; k < vuote; k++) codici[casa++] = CASVUOTO;
            colonna += vuote;
        } else {
            const int codice = CodiceDaLettera(c);
            if (codice < 0) return Illeggibile(errore, std::string("piece letter '") + c + "'");
            if (colonna >= 8) return Illeggibile(errore, "rank of the wrong length");
            // Row 0 is rank 8 and row 7 is rank 1: casa 52 (e2) gives row 6.
            const int riga = casa >> 3;
            if (TipoCella(codice) == PZPEDONE && (riga == 0 || riga == 7)) pedoneFuoriPosto = true;
            // Bit 3 of the code is the colour, which gives the index 0 or 1.
            pezzi[codice >> 3]++;
            codici[casa++] = codice;
            colonna++;
        }
    }
    // Catches text that stops early: "8/8" ends with casa at 16.
    if (casa != NUMEROCASE || colonna != 8) return Illeggibile(errore, "not 8 ranks of 8 squares");

    int& turno = letta.turno;
    if (lato == "w") turno = BIANCO;
    else if (lato == "b") turno = NERO;
    else return Illeggibile(errore, "side to move " + lato);

    // Rights missing from the field are lost. A right whose king or rook is not
    // at home is lost as well: castling would move a rook that is not there.
    int& infoArrocco = letta.infoArrocco;
    // Starts with every right lost; each letter that passes the checks below clears its own bit.
    infoArrocco = ARRTUTTI;
    if (arrocchi != "-") {
        for (char c : arrocchi) {
            const DirittoArrocco* diritto = nullptr;
            for (const DirittoArrocco& d : DirittiArrocco)
                if (d.lettera == c) diritto = &d;
            // find and rfind differ when a letter occurs twice, so "KK" is refused just as an
            // unknown letter is.
            if (!diritto || arrocchi.find(c) != arrocchi.rfind(c))
                return Illeggibile(errore, "castling field " + arrocchi);
            // Reads the squares filled by the placement loop, so it must come after it.
            if (codici[diritto->casaRe] == diritto->codiceRe &&
                codici[diritto->casaTorre] == diritto->codiceTorre)
                infoArrocco &= ~diritto->bit;
        }
    }

    if (enPassant != "-" && (enPassant.size() != 2 || enPassant[0] < 'a' || enPassant[0] > 'h' ||
                             enPassant[1] < '1' || enPassant[1] > '8'))
        return Illeggibile(errore, "en-passant square " + enPassant);

    // What the program's tables cannot hold: lists of 16 pieces a side, pawns
    // that always have a square ahead.
    for (int colore : {BIANCO, NERO})
        if (pezzi[colore] > 16)
            return Rifiuta(errore, std::string(NOMECOLORE[colore]) + " has " +
                                       std::to_string(pezzi[colore]) + " pieces");
    if (pedoneFuoriPosto) return Rifiuta(errore, "pawn on the first or last rank");

    // En passant: the double step that led here, which the generator reads as the parent move.
    structMossa& padre = letta.padre;
    // Clears any double step left in a reused letta, which would otherwise offer an en-passant
    // capture that the text does not give.
    padre = structMossa{};
    if (enPassant != "-") {
        // For example, e3 gives 4 + (8 - 3) * 8 = 44 and e6 gives 4 + (8 - 6) * 8 = 20.
        const int t = (enPassant[0] - 'a') + (8 - (enPassant[1] - '0')) * 8;
        // The rank is tested first because it keeps t - 8 and t + 8 on the board. With White to
        // move and e6, t is 20: squares 20 and 12 (e7) must be empty and a black pawn must stand
        // on 28 (e5).
        const bool spiegato =
            turno == BIANCO
                // Black stepped from t - 8 to t + 8.
                ? enPassant[1] == '6' && codici[t] == CASVUOTO && codici[t - 8] == CASVUOTO &&
                      codici[t + 8] == PEDONENERO
                : enPassant[1] == '3' && codici[t] == CASVUOTO && codici[t + 8] == CASVUOTO &&
                      codici[t - 8] == PEDONEBIANCO;
        if (!spiegato)
            return Rifiuta(errore, "en-passant square " + enPassant + " follows no double step");
        padre = turno == BIANCO ? structMossa{t - 8, t + 8, PZPEDONE, PZVUOTO, 0, 0}
                                : structMossa{t + 8, t - 8, PZPEDONE, PZVUOTO, 0, 0};
    }

    return true;
}

void ImpostaPosizione(const PosizioneLetta& letta) {
    DisponiPartita(letta.codici, letta.turno);
    Turno = letta.turno;
    // The castling word and the parent move go both to the game record, from which a search fills
    // its stack, and straight to the ply stack, where Perft reads them without a search before it.
    ArrStoriaInfoArrocco[0] = letta.infoArrocco;
    ArrMossePartita[0] = letta.padre;
    Mosse[0][0] = letta.padre;
    Z[0] = 0;
    ArrInfoArrocco[1] = letta.infoArrocco;
    lev = 1;
    levm1 = 0;
}

// Works on a local PosizioneLetta, so a refusal for the text or the king count comes before any
// global is touched and needs no undoing.
bool CaricaPosizioneFEN(const std::string& fen, std::string* errore) {
    PosizioneLetta letta;
    if (!LeggiFEN(fen, letta, errore)) return false;

    // The legality test works by capturing kings: one king a side.
    for (int colore : {BIANCO, NERO}) {
        const int re = static_cast<int>(std::count(std::begin(letta.codici), std::end(letta.codici),
                                                   colore == BIANCO ? REBIANCO : RENERO));
        if (re != 1)
            return Rifiuta(errore, std::string(NOMECOLORE[colore]) + " has " + std::to_string(re) +
                                       " kings");
    }

    // Set the game up, then ask the program's own attack test whether the side
    // to move could take the other king; if so, put everything back.
    static StatoMotore prima;
    // Must be copied before ImpostaPosizione overwrites the game. The snapshot is static, so there
    // is one for all calls and two loads must not overlap.
    prima = Globali;
    ImpostaPosizione(letta);
    // ScaccoBianchi tells whether White attacks the black king, so it is asked when White is to
    // move; the search tells mate from stalemate with the same pair.
    const int scacco = letta.turno == BIANCO ? ScaccoBianchi() : ScaccoNeri();
    if (scacco != FALSE) {
        Globali = prima;
        return Rifiuta(errore, "side not to move is in check");
    }
    return true;
}

// Reads the game's board, TurnoPartita and the game record rather than the search's Turno and ply
// stack.
std::string CampiPosizioneFEN(int casaEnPassant) {
    std::string fen;
    for (int riga = 0; riga < 8; riga++) {
        int vuote = 0;
        for (int colonna = 0; colonna < 8; colonna++) {
            const int cella = Sc_P_C_CodP[riga * 8 + colonna];
            if (cella == CASVUOTO) {
                vuote++;
                continue;
            }
            // A run of empty squares is written only when a piece or the end of the rank closes
            // it: four empty squares, a white pawn and three empty squares give "4P3".
            if (vuote) fen += static_cast<char>('0' + vuote);
            vuote = 0;
            fen += LetteraDaCodice(cella & 0xF);
        }
        if (vuote) fen += static_cast<char>('0' + vuote);
        if (riga < 7) fen += '/';
    }
    fen += TurnoPartita == BIANCO ? " w " : " b ";

    // An empty cell's low bits (PZVUOTO) match no piece code.
    const int persi = StoriaStausArrocco();
    std::string arrocchi;
    for (const DirittoArrocco& d : DirittiArrocco)
        if (!(persi & d.bit) && (Sc_P_C_CodP[d.casaRe] & 0xF) == d.codiceRe &&
            (Sc_P_C_CodP[d.casaTorre] & 0xF) == d.codiceTorre)
            arrocchi += d.lettera;
    // The dash keeps the field from being empty, which would shift the later fields when LeggiFEN
    // splits on blanks.
    fen += arrocchi.empty() ? "-" : arrocchi;

    fen += ' ';
    if (casaEnPassant < 0) {
        fen += '-';
    } else {
        // Reverses the computation in LeggiFEN: square 20 gives column 4, 'e', and row 2, '6'.
        fen += static_cast<char>('a' + casaEnPassant % 8);
        fen += static_cast<char>('8' - casaEnPassant / 8);
    }
    return fen;
}

// The counters are written as given; LeggiFEN reads the text back only if neither is negative nor
// longer than nine digits.
std::string ScriviFEN(int casaEnPassant, int semimosse, int numeroMossa) {
    return CampiPosizioneFEN(casaEnPassant) + ' ' + std::to_string(semimosse) + ' ' +
           std::to_string(numeroMossa);
}
