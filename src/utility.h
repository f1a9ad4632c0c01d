// The random pick among equally valued moves.
#pragma once

// A number from 1 to max; aborts when max < 1 (the caller has no move to pick).
int RetRandom(int max);
