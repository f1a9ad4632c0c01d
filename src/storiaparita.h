// The record of the game played: one entry per half-move, entry 0 the start.
#pragma once

#include "varesterne.h"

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
