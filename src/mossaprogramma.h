// The program's move: the game phase and depth schedule, the search, and the
// random pick among the best root moves.
#pragma once

// The game phase, the scheduled depth (MaxLevel, level) and the per-ply values
// for the program's next search, as the program's move choice sets them.
void ImpostaFaseEProfondita();

// A cap on the scheduled depth, from the command line's --max-depth (easier
// play); 0, the default, leaves the schedule as it is.
extern int LimiteProfondita;

// TRUE when the program found, played and wrote (into CoordinateMossa, at least
// 6 characters) its move; FALSE when the side to move has no legal move.
int GeneraEdEseguiMossaProgramma(char* CoordinateMossa);
