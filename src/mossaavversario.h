// The opponent's move: a typed word matched against the legal moves.
#pragma once

// TRUE when the word was a legal move of the side to move and has been played.
int SeLegaleEseguiMossaAvversario(const char* Input);
