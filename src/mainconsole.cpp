// STUB: being written.
#include "mainconsole.h"
int MainConsole(int, std::FILE*, std::FILE*, std::FILE*, const char*) { return 0; }
void InizializzaNuovaPartita() {}
int InizArrPezzi(int, int) { return 0; }
int SeLegaleEseguiMossaAvversario(const char*) { return 0; }
int GeneraEdEseguiMossaProgramma(char*) { return 0; }
void RicorsioneManager() {} void CutOff() {} void OrdinaBianchi() {} void OrdinaNeri() {}
