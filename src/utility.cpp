// The random pick among equally valued moves.
#include "utility.h"

#include <cstdlib>
#include <ctime>

int RetRandom(int max) {
    // Calendar seconds plus the library's unseeded sequence, in unsigned 32-bit arithmetic.
    const unsigned int TimeRnd = static_cast<unsigned int>(std::time(nullptr));
    const int ret = static_cast<int>((TimeRnd + static_cast<unsigned int>(std::rand())) %
                                     static_cast<unsigned int>(max)) + 1;
    return ret;
}
