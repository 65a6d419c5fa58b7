#pragma once

#include <chrono>
#include <cmath>

namespace keldo {

namespace parsimony {

// The moment `seconds` after `now`. A budget beyond what the clock can count (1e10 s, 1e99,
// infinity) means no time limit: the deadline saturates at the clock's end rather than
// overflowing into the past, which would stop a search before its first move.
template <class Clock>
typename Clock::time_point deadline_after(typename Clock::time_point now, double seconds) {
    using Duration = typename Clock::duration;
    if (!(seconds > 0)) return now;  // 0, or NaN and negatives, which callers refuse earlier
    const double room = std::chrono::duration<double>(Clock::time_point::max() - now).count();
    if (seconds >= room) return Clock::time_point::max();
    // Rounding the double may still land a hair beyond the room: clamp once more in ticks.
    const Duration budget = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
    return budget >= Clock::time_point::max() - now ? Clock::time_point::max() : now + budget;
}

}  // namespace parsimony

}  // namespace keldo
