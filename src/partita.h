// The game: setting it up (the standard position or any placement of
// pieces) and playing its moves for good.
#pragma once

#include "varesterne.h"

// Appends the piece PzScac on Casa to its colour's list; returns its index there.
int InizArrPezzi(int PzScac, int Casa);

// A new game from `codici` (a piece code or CASVUOTO per square) with
// TurnoPartita = `turno` and no program colour: board and lists, the ply
// stacks cleared, the game record reset. Turno is left to the caller.
void DisponiPartita(const int (&codici)[NUMEROCASE], int turno);

// The standard position, white to move.
void InizializzaNuovaPartita();

// Plays move `i` of the root list Mosse[1] for the side in TurnoPartita, adds
// it to the game record with depth `level`, and passes the turn.
void GiocaMossaRadice(int i);

// The legal moves of the side to move, left in Mosse[1][1..NrMosse[1]]: a
// depth-2 search, whose legality cut drops every move that leaves the king
// capturable. Like any search it moves the ordering squares and may reorder
// the piece lists.
void ElencaMosseLegali();
