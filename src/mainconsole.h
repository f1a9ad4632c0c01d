// Command loop, opponent move intake, new game, search and the program's move.
#pragma once

#include <cstdio>

#include "varesterne.h"

constexpr const char* NOMEFILEDEBUG = "TEVRA016Debug.txt";

// The whole session: start-up, then commands from `in` until "quit" or the end
// of the input. The dialogue goes to `out`, the one start-up failure to `err`.
// Returns the exit status (always 0).
int MainConsole(int argc, std::FILE* in, std::FILE* out, std::FILE* err, const char* nomeFileDebug);

// Called, when set, before every pass of the command loop: after the set-up
// and after each command or move of the program. The program never sets it;
// checkers do.
extern void (*ControlloDopoPasso)();

void InizializzaNuovaPartita();
int InizArrPezzi(int PzScac, int Casa);

// TRUE when the word was a legal move of the side to move and has been played.
int SeLegaleEseguiMossaAvversario(const char* Input);
// TRUE when the program found, played and wrote (into CoordinateMossa, at least
// 6 characters) its move; FALSE when the side to move has no legal move.
int GeneraEdEseguiMossaProgramma(char* CoordinateMossa);

void RicorsioneManager();
// Moves made by searches since the counter was last cleared (for benchmarks).
extern unsigned long long ContaMosseRicerca;
// The game phase, the scheduled depth (MaxLevel, level) and the per-ply values
// for the program's next search, as the program's move choice sets them.
void ImpostaFaseEProfondita();
void CutOff();
void OrdinaBianchi();
void OrdinaNeri();
