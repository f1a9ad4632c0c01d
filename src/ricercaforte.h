// The strong search (ricerca forte): a recursive negamax alpha-beta with
// iterative deepening, a transposition table, move ordering and a capture
// search at the horizon, over the program's own generation, makes and
// evaluation. Unlike the program's own search it knows repetitions, the
// fifty-move rule and stalemate as draws, and mates by their distance.
// Opt-in only: nothing of the program's own play calls it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "varesterne.h"

struct LimitiForte {
    int profondita = 0;              // plies; 0: as deep as the ply stack allows
    unsigned long long nodi = 0;     // nodes; 0: no limit
    double secondiMorbidi = 0;       // no new iteration past this; 0: none
    double secondiDuri = 0;          // the search stops here; 0: none
    std::size_t hashMB = 16;
    bool (*abbandona)(unsigned long long nodi) = nullptr;
    // Positions of the game since its last irreversible move, oldest first,
    // the game's own position last (ChiaveDaCampiFEN of each).
    std::vector<std::uint64_t> storia;
    int semimosse = 0;  // the game's half-move clock
    // The ladder's weakening: a noise of up to `rumore` units (a pawn 1024)
    // on every evaluation, drawn from `sale` and the position, so one search
    // sees one value per position; all root moves valued exactly when true.
    int rumore = 0;
    std::uint32_t sale = 0;
    bool radiceEsatta = false;
};

struct MossaValutata {
    structMossa mossa;
    int valore;  // for the side to move; exact only with radiceEsatta (else a bound for all but the best)
};

struct EsitoForte {
    int nrMosse = 0;          // legal root moves
    structMossa mossa{};      // the best move
    int valore = 0;           // its value, a pawn 1024, mates by VALOREMATTOFORTE
    int mattoInPly = 0;       // 0, or the plies to mate (negative: the side to move is mated)
    int profondita = 0;       // the last iteration completed
    unsigned long long nodi = 0;
    bool interrotta = false;  // stopped by a limit before its depth
    std::vector<MossaValutata> radice;  // from the last iteration completed, best first
};

constexpr int VALOREMATTOFORTE = 1000000000;

// Searches the game's position for the side to move. The engine's state comes
// back as it was, apart from the transposition table, which is kept for the
// next search (emptied by SvuotaTabellaForte).
EsitoForte RicercaForte(const LimitiForte& limiti);
void SvuotaTabellaForte();

// The key of a position given by the first four fields of a FEN text, as
// the search keys the positions it walks (the en-passant field counts when it
// names a square).
std::uint64_t ChiaveDaCampiFEN(const std::string& campi);
