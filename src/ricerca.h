// The search: a non-recursive alpha-beta walk over the ply stack, its
// legality cut and the piece ordering.
#pragma once

#include "varesterne.h"

// Searches `level` plies from the game's position for the side in Turno. The
// root list Mosse[1] is left holding the legal moves with their backed-up
// values; lev comes back to 1 and the position as it was.
void RicorsioneManager();

// Asked now and then while a search walks (about every thousand moves made,
// before a move outside the leaf loop), with the moves this search has made:
// true abandons the search at once. RicercaAbbandonata then says so, and the
// position, the ply stack and the search's arrays are left mid-walk: the
// caller puts back the copy of the engine's state it took before. Null (the
// program's own use): never asked.
extern bool (*ControlloRicerca)(unsigned long long mosseFatte);
extern bool RicercaAbbandonata;

// The ply before the last but one takes its moves from a ListaPigra
// (penultimo.h), in the generated list's order without building the list;
// false generates it as the plies above, for the tests that compare the two.
// The program never sets it.
extern bool PenultimoPigro;

// The move just made at ply lev - 1 left its king capturable: go back up,
// take it back and drop it from its list.
void CutOff();

// Bring the piece standing on the ply's ordering square to the front of the
// side's list, so that its moves are generated, and tried, first.
void OrdinaBianchi();
void OrdinaNeri();

// Called, when set, once the root moves are listed in Mosse[1]: it may drop
// some of them (keeping the others in their order), so that only the rest are
// searched. The program never sets it.
extern void (*FiltroRadice)();
