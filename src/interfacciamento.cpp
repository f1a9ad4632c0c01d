// STUB: to be replaced.
#include "interfacciamento.h"
char DaNumColCACodVb(int) { return 'a'; } char DaNumRigaCACodVb(int) { return '1'; }
char DaPezzoColoreACodPVB(int) { return '.'; } int DaCoordinateACasa(char, char) { return -1; }
