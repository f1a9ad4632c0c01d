// Loose ends of a library used by other front ends: a pick among no moves.
#include <gtest/gtest.h>

#include "utility.h"

TEST(RetRandom, PicksFromOneToMax) {
    EXPECT_EQ(RetRandom(1), 1);
    for (int i = 0; i < 50; i++) {
        const int v = RetRandom(7);
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 7);
    }
}

TEST(RetRandomDeathTest, RefusesAnEmptyChoice) {
    EXPECT_DEATH(RetRandom(0), "no move to choose from");
    EXPECT_DEATH(RetRandom(-3), "no move to choose from");
}
