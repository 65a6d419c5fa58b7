// A time budget too large for the clock means no limit, never a deadline in the past.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "optimize/deadline.h"

using namespace keldo;

using parsimony::deadline_after;

TEST(Deadline, SaturatesForBudgetsBeyondTheClock) {
    using clock = std::chrono::steady_clock;
    const clock::time_point now = clock::now();
    EXPECT_EQ(deadline_after<clock>(now, 0), now);
    EXPECT_EQ(deadline_after<clock>(now, 2.5) - now, std::chrono::milliseconds(2500));
    // About 9.2e9 s is where nanoseconds since the clock's epoch overflow 64 bits.
    for (double huge : {1e10, 9.3e9, 1e99, std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(huge);
        EXPECT_EQ(deadline_after<clock>(now, huge), clock::time_point::max());
    }
    // Just under the room left keeps its value and lies after now.
    const double room = std::chrono::duration<double>(clock::time_point::max() - now).count();
    EXPECT_GT(deadline_after<clock>(now, room / 2), now);
}
