// The random pick among equally valued moves.
#pragma once

// A number from 1 to max (max >= 1).
int RetRandom(int max);
