// The command loop: the console dialogue and the xboard engine protocol.
//
// The entry points a front end calls live in their own units and come in with
// this header: partita.h (InizializzaNuovaPartita, InizArrPezzi),
// mossaavversario.h (SeLegaleEseguiMossaAvversario), mossaprogramma.h
// (GeneraEdEseguiMossaProgramma, ImpostaFaseEProfondita), ricerca.h
// (RicorsioneManager, ContaMosseRicerca, CutOff, OrdinaBianchi/OrdinaNeri).
#pragma once

#include <cstdio>

#include "mossaavversario.h"
#include "mossaprogramma.h"
#include "partita.h"
#include "ricerca.h"
#include "varesterne.h"

constexpr const char* NOMEFILEDEBUG = "TEVRA016Debug.txt";

// The whole session: start-up, then commands from `in` until "quit" or the end
// of the input. The dialogue goes to `out`, the one start-up failure to `err`.
// Returns the exit status (always 0). From "xboard" on the interrupt signal is
// ignored; the handling found before it is put back on return.
int MainConsole(int argc, std::FILE* in, std::FILE* out, std::FILE* err, const char* nomeFileDebug);

// Called, when set, before every pass of the command loop: after the set-up
// and after each command or move of the program. The program never sets it;
// checkers do.
extern void (*ControlloDopoPasso)();

// Called, when set, for the program's move instead of
// GeneraEdEseguiMossaProgramma, with the same contract: the move chosen and
// played, its coordinates written, or FALSE when there is none. The program
// sets it only for a level of play other than its own (tevra --level).
extern int (*MossaProgrammaAlternativa)(char* CoordinateMossa);
