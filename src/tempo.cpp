// The time manager: how long one move may take under a clock. One rule for
// every front end that plays the program's own search under a clock.
#include <algorithm>

#include "motore.h"

namespace tevra {

TimeBudget PlanTime(const ClockLimits& clock, long long overhead) {
    TimeBudget b;
    if (clock.moveTime >= 0) {
        b.target = b.hard = std::max(1LL, clock.moveTime - overhead);
        return b;
    }
    const long long time = clock.time;
    if (time < 0) return b;
    const long long increment = clock.increment;
    // A reserve is never spent: a busy machine may hold the program back for
    // a while now and then. Below it, moves take half the increment, so that
    // the clock grows back.
    const long long reserve = std::min(std::max(300LL, 10 * (increment + overhead)), time * 3 / 4);
    const long long usable = time - overhead - reserve;
    if (usable <= 0) {
        b.target = b.hard = std::max(1LL, std::min(increment / 2, (time - overhead) / 4));
        return b;
    }
    // Sudden death: as if 30 moves were left.
    const long long movesLeft = clock.movesToGo > 0 ? std::min<long long>(clock.movesToGo, 40) : 30;
    b.target = std::max(1LL, std::min(usable / movesLeft + increment * 3 / 4, usable / 2));
    b.hard = std::max(b.target, std::min(b.target * 3, usable));
    return b;
}

}  // namespace tevra
