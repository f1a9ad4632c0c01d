/*
 * Checks one queen value, which also proves the value code links.
 */
#include <gtest/gtest.h>
#include "xxx.h"
TEST(Smoke, Builds) { InizializzaValorePezzi(6); EXPECT_EQ(ArrValoreDonna[5], 7372); }
