// The ladder of strength, one table for every front end.
#include <algorithm>
#include <cstdlib>

#include "motore.h"

namespace tevra {

namespace {

// Weaker by a shallower search, a noisier evaluation and a wider pick among
// the best root moves: the mistakes a player makes, not random moves. The
// pick matters most: past a pawn's width the level gives pawns away at
// every move, so it stays within one. The ratings are on stockfish's
// UCI_Elo scale, fitted by tevra-calibrate (the README gives the matches).
// clang-format off
const std::vector<Level> LEVELS = {
    // number elo   own    depth noise pick  nodes   minMillis
    {1,      647,  false, 2,    80,   70,   0,      1500},
    {2,      764,  false, 2,    40,   40,   0,      1200},
    {3,      901,  false, 3,    80,   100,  0,      1000},
    {4,      1092, false, 3,    20,   10,   0,      800},
    {5,      1271, false, 4,    50,   30,   0,      600},
    {6,      1474, true,  0,    0,    0,    0,      0},
    {7,      1774, false, 0,    0,    0,    300000, 0},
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
