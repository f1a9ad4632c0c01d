// Square and piece letters, and the text of moves: the one place where moves
// become text.
#pragma once

#include <string>

#include "varesterne.h"

char DaNumColCACodVb(int NumColC);
char DaNumRigaCACodVb(int NumRigaC);
char DaPezzoColoreACodPVB(int pc);
// The square named by a file letter 'a'..'h' and a rank digit '1'..'8', or -1
// for any other pair of characters.
int DaCoordinateACasa(char colonna, char riga);

// Text forms of a move.
constexpr int MODECODCOORD = 1;  // piece letter and the two squares: "Pe2e4" (trace file)
constexpr int MODECOORD = 2;     // coordinates and promotion letter: "e2e4", "e7e8q"

// The text of Mossa in `Mode`; in MODECODCOORD the piece letter takes the case
// of `colore` (the record holds no colour). Written into the static buffer
// strMossa, valid until the next call.
const char* DaMossaAStringa(const structMossa& Mossa, int Mode, int colore);
// The same, the letter in the case of the side in Turno.
const char* DaMossaAStringa(structMossa Mossa, int Mode);
// The coordinate text of the move chosen at ply 1 (Mosse[1][Z[1]]).
const char* DaMossaDaEseguireAStringa();
// Coordinate text of a move: e2e4, castling as the king's move, e7e8q / e7e8n.
std::string DaMossaACoordinate(const structMossa& Mossa);

// The tag of a move extension in the trace file ("o-o", "EP", ...), also left in StrEstM.
const char* DaEstAStrEst(int EstMossa);

extern char strMossa[10];
extern const char* StrEstM;
