// STUB: to be replaced.
#include "filedebug.h"
char strMossa[10]; const char* StrEstM = "";
const char* DaEstAStrEst(int) { return ""; } const char* DaMossaAStringa(structMossa, int) { return strMossa; }
const char* DaMossaDaEseguireAStringa() { return strMossa; }
void FileDebugElencoMosseLegali() {} void VisualizzaScacchiera() {} void VisualizzaArrPezziBia() {}
void VisualizzaArrPezziNeri() {} void FileDebugStoriaPartita(int) {}
