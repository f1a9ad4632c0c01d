// The program's move: the game phase and depth schedule, the search, and the
// random pick among the best root moves.
#pragma once

// The game phase, the scheduled depth (MaxLevel, level) and the per-ply values
// for the program's next search, as the program's move choice sets them.
void ImpostaFaseEProfondita();

// A cap on the scheduled depth, from the command line's --max-depth (easier
// play); 0, the default, leaves the schedule as it is.
extern int LimiteProfondita;

// TRUE when the program found, played and wrote (into CoordinateMossa, at least
// 6 characters) its move; FALSE when the side to move has no legal move.
int GeneraEdEseguiMossaProgramma(char* CoordinateMossa);

// What one search of the game's position found, for a front end that searches
// it step by step and plays the move itself.
struct EsitoRicerca {
    bool abbandonata = false;  // cut short: the engine's state must be put back
    int profondita = 0;
    int nrMosse = 0;            // root moves left; 0: no legal move
    int migliore = 0;           // slot in Mosse[1] of the first best move
    int valoreRadice = 0;       // its backed-up value
    // The position's value for the side to move, material included, in the
    // units of ply 1 (a pawn 1024); 0 when the best line ends in stalemate.
    int valorePosizione = 0;
    // Not 0: the best line mates at this ply (the move of ply 1 is ply 1),
    // negative when the side to move is the one mated.
    int mattoInPly = 0;
    unsigned long long mosse = 0;  // moves made by this search
};

// The program's search of the game's position for the side to move, at
// `profondita` plies (0: the program's own depth), with the game phase and
// per-ply values the program's move would set, and nothing played: Mosse[1]
// holds the root list afterwards. Given the program's own depth it is exactly
// the search of GeneraEdEseguiMossaProgramma.
EsitoRicerca CercaMossaProgramma(int profondita);

// After CercaMossaProgramma: plays a best root move as the program's move
// (game record, ValoreUltimaMossaTevra, the turn) and writes its text;
// `aCaso` TRUE picks among the equal ones as the program does, FALSE takes
// the first. FALSE when there is no root move.
int GiocaMossaScelta(int aCaso, char* CoordinateMossa);
