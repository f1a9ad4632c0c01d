// The random pick among equally valued moves.
#pragma once

#include <cstdint>

// A number from 1 to max; aborts when max < 1 (the caller has no move to pick).
int RetRandom(int max);

// The program's own generator: the additive feedback sequence of glibc's
// rand() (x[i] = x[i-3] + x[i-31], the top 31 bits given out), so that every
// platform picks the moves Linux picks. ImpostaSemeCasuale(1) is the sequence
// of a generator never seeded, as a process starts.
void ImpostaSemeCasuale(std::uint32_t seme);
int NumeroCasuale();  // 0 .. 2^31 - 1
