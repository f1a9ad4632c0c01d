// STUB: to be replaced.
#include "strumenti.h"
bool CaricaPosizioneFEN(const std::string&) { return false; }
bool VerificaInvarianti(std::string*) { return true; }
unsigned long long Perft(int) { return 0; }
