// Square and piece letter conversions.
#include "interfacciamento.h"

#include "varesterne.h"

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
