// Declarations of the program's shared global tables, constants and types.
// Every unit works directly on these: there is exactly one position in the process.
#pragma once

#include <cstdio>

// Truth values of the program: tested against zero.
constexpr int TRUE = -1;
constexpr int FALSE = 0;

// Board geometry.
constexpr int NUMEROCASE = 64;
constexpr int CASEPERRIGA = 8;

// Colours.
constexpr int BIANCO = 0;
constexpr int NERO = 1;

// Piece kinds: the order indexes every per-piece function table.
constexpr int PZDONNA = 0;
constexpr int PZPEDONE = 1;
constexpr int PZALFIERE = 2;
constexpr int PZTORRE = 3;
constexpr int PZCAVALLO = 4;
constexpr int PZRE = 5;
constexpr int PZVUOTO = 6;
constexpr int NUMEROPEZZI = 6;

// Piece codes: kind plus the colour bit 8.
constexpr int DONNABIANCO = 0;
constexpr int PEDONEBIANCO = 1;
constexpr int ALFIEREBIANCO = 2;
constexpr int TORREBIANCO = 3;
constexpr int CAVALLOBIANCO = 4;
constexpr int REBIANCO = 5;
constexpr int DONNANERO = 8;
constexpr int PEDONENERO = 9;
constexpr int ALFIERENERO = 10;
constexpr int TORRENERO = 11;
constexpr int CAVALLONERO = 12;
constexpr int RENERO = 13;

// No piece; in ColoreProgramma, no colour.
constexpr int VUOTO = 6;

// Board cells: (list index << 4) | piece code, or CASVUOTO.
constexpr int CASCOLOREBIANCO = 0;
constexpr int CASCOLORENERO = 8;
constexpr int CASCOLOREVUOTO = 256;
constexpr int CASVUOTO = CASCOLOREVUOTO | PZVUOTO;  // 262
constexpr int MASCHERACOLORE = 0x108;             // cell & 0x108 gives its colour class

// Squares: a8 = 0 ... h1 = 63.
// clang-format off
enum : int {
    a8, b8, c8, d8, e8, f8, g8, h8,
    a7, b7, c7, d7, e7, f7, g7, h7,
    a6, b6, c6, d6, e6, f6, g6, h6,
    a5, b5, c5, d5, e5, f5, g5, h5,
    a4, b4, c4, d4, e4, f4, g4, h4,
    a3, b3, c3, d3, e3, f3, g3, h3,
    a2, b2, c2, d2, e2, f2, g2, h2,
    a1, b1, c1, d1, e1, f1, g1, h1
};
// clang-format on

// Pawn steps.
constexpr int DIREZIONEBIANCO = -8;
constexpr int DIREZIONENERO = 8;

// Move extensions (never combined).
constexpr int ESTARRCORTO = 1;
constexpr int ESTARRLUNGO = 2;
constexpr int ESTENPASS = 4;
constexpr int ESTPROMDONNA = 16;
constexpr int ESTPROMCAV = 32;

// Ply stack.
constexpr int MAXLEV = 30;
// Records per ply. No reachable position has more than 15 * 27 + 10 pseudo-legal
// moves (15 pieces moving like queens, a king with both castlings); generation
// uses slot 0 never and the slot after the last move as scratch, so this bound
// can never overflow.
constexpr int DIMLISTAMOSSE = 420;

constexpr int INFINITO = 0x7FFFFFFF;

// Game phases.
constexpr int FSAPERTURA = 0;
constexpr int FSMEDIOG = 1;
constexpr int FSFINALE = 2;

// A move record: six signed 32-bit ints, copied by value.
struct structMossa {
    int CasPart;
    int CasDest;
    int CodPMosso;
    int CodPCatt;
    int EstMossa;
    int ValoreNodo;
};

// Position.
extern int Sc_P_C_CodP[NUMEROCASE];
extern int ArrPezziBia[16];
extern int ArrPezziNeri[16];
extern int UBPezziBia;
extern int UBPezziNeri;

// Per-ply stacks.
extern structMossa Mosse[MAXLEV][DIMLISTAMOSSE];
extern int NrMosse[MAXLEV];
extern int Z[MAXLEV];
extern int ArrInfoArrocco[MAXLEV];

// Ply counters.
extern int lev;
extern int levm1;
extern int level;

// Sides.
extern int Turno;
extern int TurnoPartita;
extern int ColoreProgramma;

// Search state.
extern int ArrValMax[MAXLEV];
extern int ValoreStallo[MAXLEV];
extern int ArrOrdPezzCasPart[MAXLEV];
extern int valmax;
extern structMossa* p_Mossa;
extern int ValoreUltimaMossaTevra;

// Per-ply material values.
extern int ArrValoreDonna[MAXLEV];
extern int ArrValoreTorre[MAXLEV];
extern int ArrValoreAlfiere[MAXLEV];
extern int ArrValoreCavallo[MAXLEV];
extern int ArrValorePedone[MAXLEV];
extern int ArrValorePedPromD[MAXLEV];
extern int ArrValorePedPromC[MAXLEV];
extern int ArrValoreMatto[MAXLEV];

// Game phase read by the positional evaluation.
extern int faseGioco;

// Settings of the command loop.
extern int ForceMode;
extern int MaxLevel;

// Trace file and its switch.
extern std::FILE* fp;
extern int fdp;

// Where the dialogue is written (standard output in the program).
extern std::FILE* FileUscita;

// Puts every global back to its value at process start (for tests and tools
// that run many sessions in one process; the program itself never calls it).
void ReimpostaStatoProcesso();
