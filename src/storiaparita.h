// The record of the game played: one entry per half-move, entry 0 the start.
#pragma once

#include <vector>

#include "varesterne.h"

// The record grows with the game, so a long game never loses the last entry
// that seeds every search.
extern int ContMossePartita;
extern std::vector<structMossa> ArrMossePartita;
extern std::vector<int> ArrStoriaInfoArrocco;
extern std::vector<unsigned int> ArrTempoMossa;
extern std::vector<int> ArrStoriaLivello;
extern std::vector<int> ArrStoriaCapitaleBia;
extern std::vector<int> ArrStoriaCapitaleNero;

void StoriaResetPartita();
void StoriaAggiungiMossa(structMossa Mossa, int InfoArrocco, int level);
void StoriaCalcolaCapitalelev1();
int FncStoriaCapitaleTotale();
int StoriaCapitaleNettolev1(int Turno);
structMossa StoriaUltimaMossa();
const structMossa* StoriaMossa(int Index);
int StoriaNrMosse();
int StoriaStausArrocco();
unsigned int TempoMossaSec(int Cont);
float RetMediaTmp(int Cont);
int RetLivelloMosssa(int Cont);
