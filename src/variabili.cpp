// Definitions of the shared global tables.
#include <cstdlib>
#include <cstring>

#include "generapseudo.h"
#include "storiaparita.h"
#include "varesterne.h"

int Sc_P_C_CodP[NUMEROCASE];
int ArrPezziBia[16];
int ArrPezziNeri[16];
int UBPezziBia = -1;
int UBPezziNeri = -1;

structMossa Mosse[MAXLEV][DIMLISTAMOSSE];
int NrMosse[MAXLEV];
int Z[MAXLEV];
int ArrInfoArrocco[MAXLEV];

int lev;
int levm1;
int level;

int Turno;
int TurnoPartita;
int ColoreProgramma;

int ArrValMax[MAXLEV];
int ValoreStallo[MAXLEV];
int ArrOrdPezzCasPart[MAXLEV];
int valmax;
structMossa* p_Mossa;
int ValoreUltimaMossaTevra = 0;

int ArrValoreDonna[MAXLEV];
int ArrValoreTorre[MAXLEV];
int ArrValoreAlfiere[MAXLEV];
int ArrValoreCavallo[MAXLEV];
int ArrValorePedone[MAXLEV];
int ArrValorePedPromD[MAXLEV];
int ArrValorePedPromC[MAXLEV];
int ArrValoreMatto[MAXLEV];

int faseGioco = FSAPERTURA;
int ForceMode = FALSE;
int MaxLevel = 6;

std::FILE* fp = nullptr;
int fdp = 0;

std::FILE* FileUscita = stdout;

void ReimpostaStatoProcesso() {
    std::memset(Sc_P_C_CodP, 0, sizeof Sc_P_C_CodP);
    std::memset(ArrPezziBia, 0, sizeof ArrPezziBia);
    std::memset(ArrPezziNeri, 0, sizeof ArrPezziNeri);
    UBPezziBia = UBPezziNeri = -1;
    std::memset(Mosse, 0, sizeof Mosse);
    std::memset(NrMosse, 0, sizeof NrMosse);
    std::memset(Z, 0, sizeof Z);
    std::memset(ArrInfoArrocco, 0, sizeof ArrInfoArrocco);
    lev = levm1 = level = 0;
    Turno = TurnoPartita = ColoreProgramma = 0;
    std::memset(ArrValMax, 0, sizeof ArrValMax);
    std::memset(ValoreStallo, 0, sizeof ValoreStallo);
    std::memset(ArrOrdPezzCasPart, 0, sizeof ArrOrdPezzCasPart);
    valmax = 0;
    p_Mossa = nullptr;
    ValoreUltimaMossaTevra = 0;
    std::memset(ArrValoreDonna, 0, sizeof ArrValoreDonna);
    std::memset(ArrValoreTorre, 0, sizeof ArrValoreTorre);
    std::memset(ArrValoreAlfiere, 0, sizeof ArrValoreAlfiere);
    std::memset(ArrValoreCavallo, 0, sizeof ArrValoreCavallo);
    std::memset(ArrValorePedone, 0, sizeof ArrValorePedone);
    std::memset(ArrValorePedPromD, 0, sizeof ArrValorePedPromD);
    std::memset(ArrValorePedPromC, 0, sizeof ArrValorePedPromC);
    std::memset(ArrValoreMatto, 0, sizeof ArrValoreMatto);
    faseGioco = FSAPERTURA;
    ForceMode = FALSE;
    MaxLevel = 6;
    fp = nullptr;
    fdp = 0;
    FileUscita = stdout;
    ContMossePartita = 0;
    ArrMossePartita.assign(1, structMossa{});
    ArrStoriaInfoArrocco.assign(1, 0);
    ArrTempoMossa.assign(1, 0);
    ArrStoriaLivello.assign(1, 0);
    ArrStoriaCapitaleBia.assign(1, 0);
    ArrStoriaCapitaleNero.assign(1, 0);
    ReimpostaGeneraPseudo();
    std::srand(1);  // the sequence of a generator never seeded
}
