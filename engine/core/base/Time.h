#pragma once

#include <cstdint>

namespace dk {

// Wall-clock time: seconds * 1000 + microseconds / 1000.
int64_t getTimeInMilliseconds();

}  // namespace dk
