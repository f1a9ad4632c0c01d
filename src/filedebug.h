// Move text and the trace file routines.
#pragma once

#include "varesterne.h"

constexpr int MODECODCOORD = 1;
constexpr int MODECOORD = 2;

extern char strMossa[10];
extern const char* StrEstM;

const char* DaEstAStrEst(int EstMossa);
const char* DaMossaAStringa(structMossa Mossa, int Mode);
const char* DaMossaDaEseguireAStringa();

// Trace lines go to the trace file only while it is open; most only with the switch on.
inline bool TracciaAttiva() { return fdp != 0 && fp != nullptr; }

// Trace routines: write to fp, and only while it is open.
// The list of ply `ply` with the values of its moves.
void FileDebugElencoMosse(int ply);
void FileDebugElencoMosseLegali();  // of ply lev
void VisualizzaScacchiera();
void VisualizzaArrPezziBia();
void VisualizzaArrPezziNeri();
void FileDebugStoriaPartita(int ColoreProgramma);
