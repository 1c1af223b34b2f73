#pragma once
// The monotonic clock a match keeps its own time by: the pace of a peer's throws, when they arrived,
// the time spent in the background. Processor time stands still while the process sleeps; this clock
// does not. Main thread only; checks replace it to move time with their frames.
#include <cstdint>
#include <functional>

namespace XJMonotonicClock {

// Microseconds since an arbitrary start that never moves.
std::int64_t micros();
// Replaces the clock; an empty function puts the steady clock back.
void set(std::function<std::int64_t()> clock);

}  // namespace XJMonotonicClock
