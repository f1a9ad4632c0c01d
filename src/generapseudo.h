// Pseudo-legal move generation, attack tests and the capture value functions.
#pragma once

#include "varesterne.h"

using FncPezzo = int (*)();

// Scratch state of a generation (also used by the attack tests).
extern int CasaPartenza;
extern int CasaDestinazione;
extern int PzPezzoMosso;
extern int PzPezzoCatt;
extern int EstensMossa;
extern int ValoreMossa;
extern int Direzione;
extern structMossa* p_MossaPadre;
extern int MossaPadreEstArc;
extern int NMossep1;
extern int OrdMaxVal;
extern int PosOrdMaxVal;

constexpr int RIGAPARTENZAPEDONEBIANCO = 6;
constexpr int RIGAPARTENZAPEDONENERO = 1;
constexpr int RIGAARRIVOBIANCO = 0;
constexpr int RIGAARRIVONERO = 7;
constexpr int VALOREARROCCO = 20;

// Step offsets and, per square, the bitmask of the directions that stay on the board.
extern const int DeltaCasa_Cavallo[8];
extern const int DeltaCasa_Alfiere[4];
extern const int DeltaCasa_Torre[4];
extern const int DeltaCasa_Donna[8];
extern const int DeltaCasa_Re[8];
extern const int DirezioniPossibili_Cavallo[NUMEROCASE];
extern const int DirezioniPossibili_Alfiere[NUMEROCASE];
extern const int DirezioniPossibili_Torre[NUMEROCASE];
extern const int DirezioniPossibili_Donna[NUMEROCASE];
extern const int DirezioniPossibili_Re[NUMEROCASE];

// Generators, indexed by piece kind.
extern const FncPezzo fgpb[NUMEROPEZZI];
extern const FncPezzo fgpn[NUMEROPEZZI];
// Attack tests, indexed by piece kind.
extern const FncPezzo fscb[NUMEROPEZZI];
extern const FncPezzo fscn[NUMEROPEZZI];
// Capture values at ply lev, indexed by piece kind (PZVUOTO last).
extern const FncPezzo fValPz[NUMEROPEZZI + 1];

// Generation of the ply lev: FALSE when the list is built, TRUE when the parent move is illegal.
int GeneraPseudoBianchi();
int GeneraPseudoNeri();
// The same for a leaf ply, whose moves are never made: the same refusals and
// the same count in NrMosse[lev], but only the best value is kept (in
// OrdMaxVal, when there is a move); no record is stored and the other scratch
// variables are left alone.
int GeneraFogliaBianchi();
int GeneraFogliaNeri();

int GeneraDonnaBianco();
int GeneraPedoneBianco();
int GeneraAlfiereBianco();
int GeneraTorreBianco();
int GeneraCavalloBianco();
int GeneraReBianco();
int GeneraDonnaNero();
int GeneraPedoneNero();
int GeneraAlfiereNero();
int GeneraTorreNero();
int GeneraCavalloNero();
int GeneraReNero();
int GeneraPedoneBiancoSrv();
int GeneraPedoneNeroSrv();
int SalvaMossa();

// TRUE when a white (black) piece attacks the black (white) king.
int ScaccoBianchi();
int ScaccoNeri();
int ScaccoDonnaBianco();
int ScaccoPedoneBianco();
int ScaccoAlfiereBianco();
int ScaccoTorreBianco();
int ScaccoCavalloBianco();
int ScaccoDonnaNero();
int ScaccoPedoneNero();
int ScaccoAlfiereNero();
int ScaccoTorreNero();
int ScaccoCavalloNero();
int ScaccoReRetFalse();

// Capture values at the current ply.
int ValoreDonna();
int ValorePedone();
int ValoreAlfiere();
int ValoreTorre();
int ValoreCavallo();
int ValoreRe();
int ValoreVuoto();

// Module variables back to their start values.
void ReimpostaGeneraPseudo();
