// The ladder of strength, one table for every front end.
#include <algorithm>
#include <cstdlib>

#include "motore.h"

namespace tevra {

namespace {

// Weaker by a shallower search, a noisier evaluation and a wider pick among
// the best root moves: the mistakes a player makes, not random moves. The
// ratings are provisional (stockfish's UCI_Elo scale): tevra-calibrate
// plays the matches that fix them.
// clang-format off
const std::vector<Level> LEVELS = {
    // number elo   own    depth noise pick  nodes   minMillis
    {1,      700,  false, 2,    40,   20,   0,      1500},
    {2,      850,  false, 3,    150,  80,   0,      1200},
    {3,      1000, false, 3,    120,  60,   0,      1000},
    {4,      1150, false, 3,    25,   8,    0,      800},
    {5,      1300, false, 4,    15,   5,    0,      600},
    {6,      1420, true,  0,    0,    0,    0,      0},
    {7,      1750, false, 0,    0,    0,    300000, 0},
};
// clang-format on

}  // namespace

const std::vector<Level>& Levels() { return LEVELS; }

const Level& OwnLevel() {
    return *std::find_if(LEVELS.begin(), LEVELS.end(), [](const Level& l) { return l.own; });
}

const Level& LevelNumbered(int number) {
    return LEVELS[static_cast<std::size_t>(std::clamp(number, 1, static_cast<int>(LEVELS.size())) - 1)];
}

const Level& LevelNearestElo(int elo) {
    const Level* best = &LEVELS.front();
    for (const Level& l : LEVELS)
        if (std::abs(l.elo - elo) < std::abs(best->elo - elo)) best = &l;
    return *best;
}

}  // namespace tevra
