// The search: a non-recursive alpha-beta walk over the ply stack, its
// legality cut and the piece ordering.
#pragma once

#include "varesterne.h"

// Searches `level` plies from the game's position for the side in Turno. The
// root list Mosse[1] is left holding the legal moves with their backed-up
// values; lev comes back to 1 and the position as it was.
void RicorsioneManager();

// The move just made at ply lev - 1 left its king capturable: go back up,
// take it back and drop it from its list.
void CutOff();

// Bring the piece standing on the ply's ordering square to the front of the
// side's list, so that its moves are generated, and tried, first.
void OrdinaBianchi();
void OrdinaNeri();
