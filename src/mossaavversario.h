// The opponent's move: a typed word matched against the legal moves.
#pragma once

// TRUE when the word was a legal move of the side to move and has been played.
int SeLegaleEseguiMossaAvversario(const char* Input);

// Called, when set, once the legal moves of the side to move are listed at
// ply 1 (Mosse[1][1..NrMosse[1]]): it may hand back the word to match in place
// of the one read, valid until the intake returns. The program never sets it;
// the fuzzer names "the k-th legal move" with it, without a search of its own.
extern const char* (*ParolaDaMosseLegali)(const char* parola);

// The opponent's promotion to a rook or a bishop ("a7a8r", "b2b1b"), which the
// program itself never plays: TRUE when it is legal and has been played into
// the game (board, lists, game record and material), as the intake plays a
// move. For front ends that must take every legal move; the dialogues never
// call it.
int SeLegaleEseguiSottopromozione(const char* Input);
