// The program's own random sequence is glibc's rand(): the same moves are
// picked on every platform as on Linux.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "utility.h"
#include "varesterne.h"

namespace {

std::vector<int> Primi(std::uint32_t seme, int quanti) {
    ImpostaSemeCasuale(seme);
    std::vector<int> v;
    for (int i = 0; i < quanti; i++) v.push_back(NumeroCasuale());
    return v;
}

class SequenzaCasuale : public ::testing::Test {
  protected:
    void TearDown() override { ReimpostaStatoProcesso(); }
};

#ifdef __GLIBC__
// Seed 0 is glibc's 1; seeds past 2^31 go through the signed state word.
TEST_F(SequenzaCasuale, EqualsGlibcRandForEachSeed) {
    for (const std::uint32_t seme : {1u, 0u, 2u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        std::srand(seme);
        std::vector<int> atteso;
        for (int i = 0; i < 1000; i++) atteso.push_back(std::rand());
        EXPECT_EQ(Primi(seme, 1000), atteso) << "seed " << seme;
    }
}
#endif

// Pinned without glibc too (a Windows build): the first numbers of the
// sequence a process starts with, and of seed 12345.
TEST_F(SequenzaCasuale, FirstNumbersArePinned) {
    EXPECT_EQ(Primi(1, 4), (std::vector<int>{1804289383, 846930886, 1681692777, 1714636915}));
    EXPECT_EQ(Primi(12345, 2), (std::vector<int>{383100999, 858300821}));
}

TEST_F(SequenzaCasuale, ProcessResetStartsTheSequenceAgain) {
    ImpostaSemeCasuale(99);
    NumeroCasuale();
    ReimpostaStatoProcesso();
    EXPECT_EQ(NumeroCasuale(), 1804289383);
}

}  // namespace
