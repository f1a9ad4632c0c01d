// The random pick among equally valued moves.
#include "utility.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The 31 words of state and the two taps, as glibc's random_r keeps them.
struct Generatore {
    std::uint32_t stato[31];
    int avanti;   // the word that is added to and given out
    int indietro; // the word added to it, 3 places behind
};

Generatore gen;

std::uint32_t Passo() {
    std::uint32_t& w = gen.stato[gen.avanti];
    w += gen.stato[gen.indietro];
    gen.avanti = (gen.avanti + 1) % 31;
    gen.indietro = (gen.indietro + 1) % 31;
    return w >> 1;
}

struct SemeIniziale {
    SemeIniziale() { ImpostaSemeCasuale(1); }
} semeIniziale;

}  // namespace

void ImpostaSemeCasuale(std::uint32_t seme) {
    if (seme == 0) seme = 1;  // glibc's srand(0) is srand(1)
    // The words from a Lehmer generator (16807 modulo 2^31 - 1, Schrage's
    // form as glibc computes it, so that seeds above 2^31 match too), then
    // 310 steps thrown away.
    std::int32_t w = static_cast<std::int32_t>(seme);
    gen.stato[0] = seme;
    for (int i = 1; i < 31; i++) {
        const std::int64_t hi = w / 127773;
        const std::int64_t lo = w % 127773;
        w = static_cast<std::int32_t>(16807 * lo - 2836 * hi);
        if (w < 0) w += 2147483647;
        gen.stato[i] = static_cast<std::uint32_t>(w);
    }
    gen.avanti = 3;
    gen.indietro = 0;
    for (int i = 0; i < 310; i++) Passo();
}

int NumeroCasuale() { return static_cast<int>(Passo()); }

int RetRandom(int max) {
    // A pick among no moves would divide by zero: stop loudly, in every build.
    if (max < 1) {
        std::fprintf(stderr, "RetRandom: no move to choose from (max %d)\n", max);
        std::abort();
    }
    // Calendar seconds plus the generator's next number, in unsigned 32-bit arithmetic.
    const unsigned int TimeRnd = static_cast<unsigned int>(std::time(nullptr));
    const int ret = static_cast<int>((TimeRnd + static_cast<unsigned int>(NumeroCasuale())) %
                                     static_cast<unsigned int>(max)) + 1;
    return ret;
}
