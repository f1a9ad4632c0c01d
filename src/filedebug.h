// The trace file routines.
#pragma once

#include "interfacciamento.h"  // the move text they print
#include "varesterne.h"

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
