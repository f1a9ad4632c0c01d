// The program's shared global tables, constants and types (var[iabili]
// est[erne], the variables outside the units), defined here inline; their
// reset to the start (ReimpostaVariabili) is defined in variabili.cpp. Every
// unit works directly on these: there is exactly one position in the process.
#pragma once

#include <cstdio>
#include <vector>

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

// Board cells: (list index << BITINDICE) | piece code, or CASVUOTO.
constexpr int CASCOLOREBIANCO = 0;
constexpr int CASCOLORENERO = 8;  // the colour bit of a piece code
constexpr int CASCOLOREVUOTO = 256;
constexpr int CASVUOTO = CASCOLOREVUOTO | PZVUOTO;  // 262
constexpr int MASCHERACOLORE = 0x108;             // cell & 0x108 gives its colour class
constexpr int BITINDICE = 4;                      // where the list index starts
constexpr int MASCHERAINDICE = 0xF0;              // the list index's bits of a cell
constexpr int MASCHERACODICE = 15;                // piece code: kind and colour bit
constexpr int MASCHERATIPO = 7;                   // piece kind

constexpr int Cella(int indice, int codice) { return (indice << BITINDICE) | codice; }
constexpr int IndiceCella(int cella) { return cella >> BITINDICE; }
constexpr int CodiceCella(int cella) { return cella & MASCHERACODICE; }
constexpr int TipoCella(int cella) { return cella & MASCHERATIPO; }
// The same cell pointing at another list index.
constexpr int CambiaIndice(int cella, int indice) {
    return (cella & ~MASCHERAINDICE) | (indice << BITINDICE);
}

// Piece list entries: (square << BITINDICE) | piece kind.
constexpr int Voce(int casa, int tipo) { return (casa << BITINDICE) | tipo; }
constexpr int CasaVoce(int voce) { return voce >> BITINDICE; }
constexpr int TipoVoce(int voce) { return voce & MASCHERATIPO; }
static_assert(Cella(3, TORRENERO) == 0x3B && Voce(63, PZRE) == 1013);

// The castling word: a set bit is a castling lost (king or rook has left home).
constexpr int ARRBIANCOCORTO = 1;
constexpr int ARRBIANCOLUNGO = 2;
constexpr int ARRNEROCORTO = 4;
constexpr int ARRNEROLUNGO = 8;
constexpr int ARRTUTTI = ARRBIANCOCORTO | ARRBIANCOLUNGO | ARRNEROCORTO | ARRNEROLUNGO;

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
// The opponent's promotions to a rook or a bishop: the program never
// generates them; a front end that must accept every legal move plays them
// into the game (GiocaSottopromozione).
constexpr int ESTPROMTORRE = 64;
constexpr int ESTPROMALFIERE = 128;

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
    bool operator==(const structMossa&) const = default;
};

// ---------------------------------------------------------------------------
// The engine's state.
//
// Every piece of mutable game state is a member of one of the structures
// below, and all of them are members of the one object `Globali`: a copy of
// Globali is a snapshot of the whole game, assigning it back restores it, and
// assigning a default-constructed structure resets that part. The names the
// program has always used (Sc_P_C_CodP, Mosse, lev, ...) are references bound
// to the members, so they read and write the same storage; being inline and
// bound to a fixed address, they compile to direct accesses.
//
// Not part of the snapshot: the trace stream, its switch and the dialogue's
// stream (Canali, handles owned by the session), the scratch variables of the
// move generators (they carry nothing from one generation to the next), the
// text buffers of the move text, and the library's random sequence.

// The position: board, piece lists, the sides to move.
struct StatoPosizione {
    int Scacchiera[NUMEROCASE]{};  // Cella(list index, piece code), or CASVUOTO
    int PezziBia[16]{};            // Voce(square, piece kind)
    int PezziNeri[16]{};
    int UBBia = -1;  // index of the last live entry
    int UBNeri = -1;
    int Turno = 0;         // side to move at ply lev of the search
    int TurnoPartita = 0;  // side to move in the game
    bool operator==(const StatoPosizione&) const = default;
};

// The ply stack: per ply the move list, the move being tried, the castling word.
struct StatoPly {
    structMossa Mosse[MAXLEV][DIMLISTAMOSSE]{};
    int NrMosse[MAXLEV]{};
    int Z[MAXLEV]{};
    int InfoArrocco[MAXLEV]{};  // castling word (ARRBIANCOCORTO ...)
    int lev = 0;    // current ply
    int levm1 = 0;  // lev - 1
    int level = 0;  // depth of the search
    bool operator==(const StatoPly&) const = default;
};

// The search's values per ply and its results.
struct StatoRicerca {
    int ValMax[MAXLEV]{};
    int ValoreStallo[MAXLEV]{};
    int OrdPezzCasPart[MAXLEV]{};  // square of the piece to try first
    int valmax = 0;
    structMossa* p_Mossa = nullptr;  // the program's last move, in Mosse[1]
    int ValoreUltimaMossaTevra = 0;
    unsigned long long ContaMosse = 0;  // moves made by searches (benchmarks)
    bool operator==(const StatoRicerca&) const = default;
};

// Material values by ply, built for each search depth.
struct ValoriPerPly {
    int Donna[MAXLEV]{};
    int Torre[MAXLEV]{};
    int Alfiere[MAXLEV]{};
    int Cavallo[MAXLEV]{};
    int Pedone[MAXLEV]{};
    int PedPromD[MAXLEV]{};
    int PedPromC[MAXLEV]{};
    int Matto[MAXLEV]{};
    bool operator==(const ValoriPerPly&) const = default;
};

// The settings of the game and the command loop.
struct StatoGioco {
    int ColoreProgramma = 0;
    int ForceMode = FALSE;
    int MaxLevel = 6;
    int faseGioco = FSAPERTURA;
    bool operator==(const StatoGioco&) const = default;
};

// The game record: one entry per half-move, entry 0 the start. It grows with
// the game, so a long game never loses the last entry that seeds every search.
struct StoriaPartita {
    int ContMosse = 0;
    std::vector<structMossa> Mosse = std::vector<structMossa>(1);
    std::vector<int> InfoArrocco = std::vector<int>(1);
    std::vector<unsigned int> TempoMossa = std::vector<unsigned int>(1);
    std::vector<int> Livello = std::vector<int>(1);
    std::vector<int> CapitaleBia = std::vector<int>(1);
    std::vector<int> CapitaleNero = std::vector<int>(1);
    bool operator==(const StoriaPartita&) const = default;
};

struct StatoMotore {
    StatoPosizione Posizione;
    StatoPly Pila;
    StatoRicerca Ricerca;
    ValoriPerPly Valori;
    StatoGioco Gioco;
    StoriaPartita Storia;
    bool operator==(const StatoMotore&) const = default;
};

inline StatoMotore Globali;

// The trace file, its switch, and where the dialogue is written.
struct CanaliUscita {
    std::FILE* fp = nullptr;
    int fdp = 0;
    std::FILE* FileUscita = stdout;
};

inline CanaliUscita Canali;

// Position.
inline auto& Sc_P_C_CodP = Globali.Posizione.Scacchiera;
inline auto& ArrPezziBia = Globali.Posizione.PezziBia;
inline auto& ArrPezziNeri = Globali.Posizione.PezziNeri;
inline auto& UBPezziBia = Globali.Posizione.UBBia;
inline auto& UBPezziNeri = Globali.Posizione.UBNeri;
inline auto& Turno = Globali.Posizione.Turno;
inline auto& TurnoPartita = Globali.Posizione.TurnoPartita;

// Per-ply stacks and the ply counters.
inline auto& Mosse = Globali.Pila.Mosse;
inline auto& NrMosse = Globali.Pila.NrMosse;
inline auto& Z = Globali.Pila.Z;
inline auto& ArrInfoArrocco = Globali.Pila.InfoArrocco;
inline auto& lev = Globali.Pila.lev;
inline auto& levm1 = Globali.Pila.levm1;
inline auto& level = Globali.Pila.level;

// Search state.
inline auto& ArrValMax = Globali.Ricerca.ValMax;
inline auto& ValoreStallo = Globali.Ricerca.ValoreStallo;
inline auto& ArrOrdPezzCasPart = Globali.Ricerca.OrdPezzCasPart;
inline auto& valmax = Globali.Ricerca.valmax;
inline auto& p_Mossa = Globali.Ricerca.p_Mossa;
inline auto& ValoreUltimaMossaTevra = Globali.Ricerca.ValoreUltimaMossaTevra;
inline auto& ContaMosseRicerca = Globali.Ricerca.ContaMosse;

// Per-ply material values.
inline auto& ArrValoreDonna = Globali.Valori.Donna;
inline auto& ArrValoreTorre = Globali.Valori.Torre;
inline auto& ArrValoreAlfiere = Globali.Valori.Alfiere;
inline auto& ArrValoreCavallo = Globali.Valori.Cavallo;
inline auto& ArrValorePedone = Globali.Valori.Pedone;
inline auto& ArrValorePedPromD = Globali.Valori.PedPromD;
inline auto& ArrValorePedPromC = Globali.Valori.PedPromC;
inline auto& ArrValoreMatto = Globali.Valori.Matto;

// Settings of the game and the command loop; the game phase read by the evaluation.
inline auto& ColoreProgramma = Globali.Gioco.ColoreProgramma;
inline auto& ForceMode = Globali.Gioco.ForceMode;
inline auto& MaxLevel = Globali.Gioco.MaxLevel;
inline auto& faseGioco = Globali.Gioco.faseGioco;

// The game record.
inline auto& ContMossePartita = Globali.Storia.ContMosse;
inline auto& ArrMossePartita = Globali.Storia.Mosse;
inline auto& ArrStoriaInfoArrocco = Globali.Storia.InfoArrocco;
inline auto& ArrTempoMossa = Globali.Storia.TempoMossa;
inline auto& ArrStoriaLivello = Globali.Storia.Livello;
inline auto& ArrStoriaCapitaleBia = Globali.Storia.CapitaleBia;
inline auto& ArrStoriaCapitaleNero = Globali.Storia.CapitaleNero;

// Trace file and its switch; where the dialogue is written (standard output in
// the program; null: the dialogue lines of the engine's units are not written).
inline auto& fp = Canali.fp;
inline auto& fdp = Canali.fdp;
inline auto& FileUscita = Canali.FileUscita;

// Every structure above back to its value at process start.
void ReimpostaVariabili();

// Puts the whole process back to its start (every structure, the generators'
// scratch, the random sequence), for the engine interface and tests that run
// many sessions in one process; the program itself never calls it.
void ReimpostaStatoProcesso();
