// Square and piece letter conversions.
#pragma once

char DaNumColCACodVb(int NumColC);
char DaNumRigaCACodVb(int NumRigaC);
char DaPezzoColoreACodPVB(int pc);
// The square named by a file letter 'a'..'h' and a rank digit '1'..'8', or -1
// for any other pair of characters.
int DaCoordinateACasa(char colonna, char riga);
