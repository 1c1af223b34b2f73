/*
 * Reads the wall clock with gettimeofday and returns milliseconds since the Unix epoch.
 */
#include "engine/core/base/Time.h"

#include <sys/time.h>

namespace dk {

int64_t getTimeInMilliseconds() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}

}  // namespace dk
