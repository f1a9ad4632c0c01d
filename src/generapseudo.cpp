// STUB: to be replaced.
#include "generapseudo.h"
int CasaPartenza, CasaDestinazione, PzPezzoMosso, PzPezzoCatt, EstensMossa, ValoreMossa, Direzione;
structMossa* p_MossaPadre;
int MossaPadreEstArc, NMossep1 = 1, OrdMaxVal = -2147483647, PosOrdMaxVal;
const int DeltaCasa_Cavallo[8] = {}; const int DeltaCasa_Alfiere[4] = {}; const int DeltaCasa_Torre[4] = {};
const int DeltaCasa_Donna[8] = {}; const int DeltaCasa_Re[8] = {};
const int DirezioniPossibili_Cavallo[NUMEROCASE] = {}; const int DirezioniPossibili_Alfiere[NUMEROCASE] = {};
const int DirezioniPossibili_Torre[NUMEROCASE] = {}; const int DirezioniPossibili_Donna[NUMEROCASE] = {};
const int DirezioniPossibili_Re[NUMEROCASE] = {};
int GeneraPseudoBianchi() { return 0; } int GeneraPseudoNeri() { return 0; }
int GeneraDonnaBianco() { return 0; } int GeneraPedoneBianco() { return 0; } int GeneraAlfiereBianco() { return 0; }
int GeneraTorreBianco() { return 0; } int GeneraCavalloBianco() { return 0; } int GeneraReBianco() { return 0; }
int GeneraDonnaNero() { return 0; } int GeneraPedoneNero() { return 0; } int GeneraAlfiereNero() { return 0; }
int GeneraTorreNero() { return 0; } int GeneraCavalloNero() { return 0; } int GeneraReNero() { return 0; }
int GeneraPedoneBiancoSrv() { return 0; } int GeneraPedoneNeroSrv() { return 0; } int SalvaMossa() { return 0; }
int ScaccoBianchi() { return 0; } int ScaccoNeri() { return 0; }
int ScaccoDonnaBianco() { return 0; } int ScaccoPedoneBianco() { return 0; } int ScaccoAlfiereBianco() { return 0; }
int ScaccoTorreBianco() { return 0; } int ScaccoCavalloBianco() { return 0; }
int ScaccoDonnaNero() { return 0; } int ScaccoPedoneNero() { return 0; } int ScaccoAlfiereNero() { return 0; }
int ScaccoTorreNero() { return 0; } int ScaccoCavalloNero() { return 0; } int ScaccoReRetFalse() { return 0; }
int ValoreDonna() { return ArrValoreDonna[lev]; } int ValorePedone() { return ArrValorePedone[lev]; }
int ValoreAlfiere() { return ArrValoreAlfiere[lev]; } int ValoreTorre() { return ArrValoreTorre[lev]; }
int ValoreCavallo() { return ArrValoreCavallo[lev]; } int ValoreRe() { return 1; } int ValoreVuoto() { return 0; }
const FncPezzo fgpb[NUMEROPEZZI] = {}; const FncPezzo fgpn[NUMEROPEZZI] = {};
const FncPezzo fscb[NUMEROPEZZI] = {}; const FncPezzo fscn[NUMEROPEZZI] = {};
const FncPezzo fValPz[NUMEROPEZZI + 1] = {ValoreDonna, ValorePedone, ValoreAlfiere, ValoreTorre, ValoreCavallo, ValoreRe, ValoreVuoto};
void ReimpostaGeneraPseudo() {}
