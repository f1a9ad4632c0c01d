// Pseudo-legal move generation, attack tests and the capture value functions.
#pragma once

#include <cstdint>

#include "varesterne.h"

using FncPezzo = int (*)();

// Bit sets of the position, bit s for square s (a8 is bit 0): one per colour and
// kind, and one per colour. They are derived from the piece lists: the search
// builds them at its start (CostruisciInsiemi) and the make and take-back of
// moves keep them; only the leaf generation reads them.
using Insieme = std::uint64_t;
extern Insieme InsiemiPezzi[2][NUMEROPEZZI];
extern Insieme InsiemiColore[2];
void CostruisciInsiemi();
// Checks the slider attack tables of the leaf generation against the rays
// walked square by square, for every square and every set of blockers.
bool VerificaAttacchiScorrevoli();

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
// The same for a leaf ply, whose moves are never made: the same refusal, and
// when there is none, NrMosse[lev] 1 if the side has a move and 0 if not, and
// the best value among its moves in OrdMaxVal (only when there is a move). The
// moves are not walked: attack sets from the bit sets above give all three, so
// the bit sets must match the board (CostruisciInsiemi). No record is stored
// and the other scratch variables are left alone.
int GeneraFogliaBianchi();
int GeneraFogliaNeri();

// The same two generations for the side `colore`, which is also the side to
// move, at ply `livello` after the parent move `padre`: what the search keeps
// in registers, given as arguments instead of read from lev, levm1, Z and Turno.
int GeneraPly(int colore, int livello, const structMossa& padre);
int GeneraFogliaPly(int colore, int livello, const structMossa& padre);

// The leaf ply `livello` of the side `colore`, reached by the move m of the
// other side at ply livello - 1, counted without making m on the board: the
// same result, NrMosse[livello] and OrdMaxVal as making m (EseguiMossaPly),
// generating the leaf and taking m back, and the leaf's positional balance
// (white less black) in `bilancio`. The board and lists are left as that make
// and take-back would leave them (a taken piece last in its list). The bit
// sets, BilancioPly[livello - 1] and ArrInfoArrocco[livello - 1] must be those
// of the position on the board.
int FogliaDopoMossa(int colore, int livello, const structMossa& m, int& bilancio);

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
