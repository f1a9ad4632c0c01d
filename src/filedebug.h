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

// Trace routines: write to fp, and only while it is open.
void FileDebugElencoMosseLegali();
void VisualizzaScacchiera();
void VisualizzaArrPezziBia();
void VisualizzaArrPezziNeri();
void FileDebugStoriaPartita(int ColoreProgramma);
