// Pseudo-legal move generation: the step tables, the capture value functions,
// the generation of a ply and the named per-piece generators around it.
#pragma once

#include "attacchi.h"
#include "varesterne.h"


// Scratch state of a generation, read and written by the named per-piece
// functions below (the attack tests share CasaPartenza and PzPezzoMosso).
// p_MossaPadre points at a record of no move until a generation sets it.
extern int CasaPartenza;
extern int CasaDestinazione;  // the target of SalvaMossa and of the pawn capture test
extern int PzPezzoMosso;
extern int EstensMossa;
extern int ValoreMossa;
extern structMossa* p_MossaPadre;
extern int NMossep1;
extern int OrdMaxVal;
extern int PosOrdMaxVal;

constexpr int VALOREARROCCO = 20;

// ---------------------------------------------------------------------------
// Step tables: offsets in direction order and, per square, the bitmask of the
// directions that stay on the board.

inline constexpr int DeltaCasa_Cavallo[8] = {-10, -17, -15, -6, 10, 17, 15, 6};
inline constexpr int DeltaCasa_Alfiere[4] = {-9, -7, 9, 7};
inline constexpr int DeltaCasa_Torre[4] = {-8, 1, 8, -1};
inline constexpr int DeltaCasa_Donna[8] = {-9, -8, -7, 1, 9, 8, 7, -1};
inline constexpr int DeltaCasa_Re[8] = {-9, -8, -7, 1, 9, 8, 7, -1};

namespace passi {

// A step as a change of row and column.
struct Passo {
    int riga;
    int colonna;
};

inline constexpr Passo Cavallo[8] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2},
                                     {1, 2},   {2, 1},   {2, -1}, {1, -2}};
inline constexpr Passo Alfiere[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
inline constexpr Passo Torre[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
inline constexpr Passo Donna[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                   {1, 1},   {1, 0},   {1, -1}, {0, -1}};

// Bit d set when step d from the square stays on the board.
template <int N>
constexpr int MascheraDirezioni(const Passo (&passi)[N], int casa) {
    int maschera = 0;
    for (int d = 0; d < N; d++) {
        const int riga = (casa >> 3) + passi[d].riga;
        const int colonna = (casa & 7) + passi[d].colonna;
        if (riga >= 0 && riga < 8 && colonna >= 0 && colonna < 8) maschera |= 1 << d;
    }
    return maschera;
}

template <int N>
struct Tabella {
    int v[NUMEROCASE];
    constexpr explicit Tabella(const Passo (&p)[N]) : v{} {
        for (int s = 0; s < NUMEROCASE; s++) v[s] = MascheraDirezioni(p, s);
    }
};

inline constexpr Tabella<8> DirCavallo{Cavallo};
inline constexpr Tabella<4> DirAlfiere{Alfiere};
inline constexpr Tabella<4> DirTorre{Torre};
inline constexpr Tabella<8> DirDonna{Donna};

}  // namespace passi

inline constexpr const int (&DirezioniPossibili_Cavallo)[NUMEROCASE] = passi::DirCavallo.v;
inline constexpr const int (&DirezioniPossibili_Alfiere)[NUMEROCASE] = passi::DirAlfiere.v;
inline constexpr const int (&DirezioniPossibili_Torre)[NUMEROCASE] = passi::DirTorre.v;
inline constexpr const int (&DirezioniPossibili_Donna)[NUMEROCASE] = passi::DirDonna.v;
inline constexpr const int (&DirezioniPossibili_Re)[NUMEROCASE] = passi::DirDonna.v;

// ---------------------------------------------------------------------------

// Generators, indexed by piece kind.
extern const FncPezzo fgpb[NUMEROPEZZI];
extern const FncPezzo fgpn[NUMEROPEZZI];
// Capture values at ply lev, indexed by piece kind (PZVUOTO last).
extern const FncPezzo fValPz[NUMEROPEZZI + 1];

// Generation of the ply lev: FALSE when the list is built, TRUE when the parent move is illegal.
int GeneraPseudoBianchi();
int GeneraPseudoNeri();

// The same for the side `colore`, which is also the side to move, at ply
// `livello` after the parent move `padre`: what the search keeps in registers,
// given as arguments instead of read from lev, levm1, Z and Turno.
int GeneraPly(int colore, int livello, const structMossa& padre);

// The squares a castling king left or crossed, which no reply may reach, after
// the parent move's castling `arcPadre` (its EstMossa & 3); -1 for none.
// `turno` is the side to move, whose generation this is.
inline void CaseVietate(int arcPadre, int turno, int& vietata1, int& vietata2) {
    vietata1 = -1;
    vietata2 = -1;
    if (arcPadre == ESTARRCORTO) {
        vietata1 = turno == NERO ? e1 : e8;
        vietata2 = turno == NERO ? f1 : f8;
    } else if (arcPadre == ESTARRLUNGO) {
        vietata1 = turno == NERO ? e1 : e8;
        vietata2 = turno == NERO ? d1 : d8;
    }
}

// The named per-piece generators: the moves of the piece PzPezzoMosso on
// CasaPartenza for ply lev, appended after slot NMossep1 (OrdMaxVal and
// PosOrdMaxVal kept); TRUE when a store is refused.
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
// A pawn's diagonal target CasaDestinazione: the capture or en passant there.
int GeneraPedoneBiancoSrv();
int GeneraPedoneNeroSrv();
// Stores the move CasaPartenza to CasaDestinazione with EstensMossa and ValoreMossa.
int SalvaMossa();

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
