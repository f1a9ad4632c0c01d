// The random pick among equally valued moves.
#include "utility.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int RetRandom(int max) {
    // A pick among no moves would divide by zero: stop loudly, in every build.
    if (max < 1) {
        std::fprintf(stderr, "RetRandom: no move to choose from (max %d)\n", max);
        std::abort();
    }
    // Calendar seconds plus the library's unseeded sequence, in unsigned 32-bit arithmetic.
    const unsigned int TimeRnd = static_cast<unsigned int>(std::time(nullptr));
    const int ret = static_cast<int>((TimeRnd + static_cast<unsigned int>(std::rand())) %
                                     static_cast<unsigned int>(max)) + 1;
    return ret;
}
