// Square and piece letters, and the text of moves.
#include "interfacciamento.h"

char strMossa[10];
const char* StrEstM = "";

char DaNumColCACodVb(int NumColC) { return static_cast<char>('a' + NumColC); }

// Row 0 is rank 8.
char DaNumRigaCACodVb(int NumRigaC) { return static_cast<char>('1' + (7 - NumRigaC)); }

// Italian initials, white in lower case; the codes 6, 7 and 14, 15 are no piece.
char DaPezzoColoreACodPVB(int pc) {
    static const char Lettere[16] = {'d', 'p', 'a', 't', 'c', 'r', '.', '.',
                                     'D', 'P', 'A', 'T', 'C', 'R', '.', '.'};
    // Anything outside the sixteen codes (CASVUOTO among them) is no piece either.
    if (pc < 0 || pc > 15) return '.';
    return Lettere[pc];
}

int DaCoordinateACasa(char colonna, char riga) {
    // Typed text reaches here unchecked: only a real square gets through.
    if (colonna < 'a' || colonna > 'h' || riga < '1' || riga > '8') return -1;
    return (colonna - 'a') + (8 - (riga - '0')) * CASEPERRIGA;
}

namespace {

// Writes the text of the move into `testo` (6 characters with the terminator).
void ScriviMossa(char* testo, const structMossa& Mossa, int Mode, int colore) {
    const char colPart = DaNumColCACodVb(Mossa.CasPart & 7);
    const char travPart = DaNumRigaCACodVb(Mossa.CasPart >> 3);
    const char colDest = DaNumColCACodVb(Mossa.CasDest & 7);
    const char travDest = DaNumRigaCACodVb(Mossa.CasDest >> 3);
    char* p = testo;
    if (Mode == MODECODCOORD) *p++ = DaPezzoColoreACodPVB((colore << 3) | Mossa.CodPMosso);
    *p++ = colPart;
    *p++ = travPart;
    *p++ = colDest;
    *p++ = travDest;
    if (Mode != MODECODCOORD) {
        if (Mossa.EstMossa == ESTPROMDONNA) *p++ = 'q';
        else if (Mossa.EstMossa == ESTPROMCAV) *p++ = 'n';
        else if (Mossa.EstMossa == ESTPROMTORRE) *p++ = 'r';
        else if (Mossa.EstMossa == ESTPROMALFIERE) *p++ = 'b';
    }
    *p = '\0';
}

}  // namespace

const char* DaMossaAStringa(const structMossa& Mossa, int Mode, int colore) {
    ScriviMossa(strMossa, Mossa, Mode, colore);
    return strMossa;
}

const char* DaMossaAStringa(structMossa Mossa, int Mode) { return DaMossaAStringa(Mossa, Mode, Turno); }

const char* DaMossaDaEseguireAStringa() { return DaMossaAStringa(Mosse[1][Z[1]], MODECOORD, Turno); }

std::string DaMossaACoordinate(const structMossa& Mossa) {
    char testo[6];
    ScriviMossa(testo, Mossa, MODECOORD, BIANCO);
    return testo;
}

const char* DaEstAStrEst(int EstMossa) {
    switch (EstMossa) {
        case ESTARRCORTO: StrEstM = "o-o"; break;
        case ESTARRLUNGO: StrEstM = "o-o-o"; break;
        case ESTENPASS: StrEstM = "EP"; break;
        case ESTPROMDONNA: StrEstM = "D "; break;
        case ESTPROMCAV: StrEstM = "C "; break;
        default: StrEstM = ""; break;
    }
    return StrEstM;
}
