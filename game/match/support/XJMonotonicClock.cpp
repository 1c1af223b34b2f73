/*
 * Gives microseconds from a replaceable source function, or from std::chrono::steady_clock while
 * none is set.
 */
#include "game/match/support/XJMonotonicClock.h"

#include <chrono>
#include <utility>

namespace {

std::function<std::int64_t()>& source() {
    static std::function<std::int64_t()> clock;
    return clock;
}

}  // namespace

namespace XJMonotonicClock {

std::int64_t micros() {
    if (source()) return source()();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void set(std::function<std::int64_t()> clock) { source() = std::move(clock); }

}  // namespace XJMonotonicClock
