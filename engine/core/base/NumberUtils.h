#pragma once

#include <cstdint>

namespace dk {

// Text to number with at most seven digits after the first decimal point, then the C library's atof.
// A null text gives 0.
double textToDouble(const char* text);

// Smallest power of two >= x (0 -> 0); values above 2^30 wrap to the 0x80000000 bit pattern.
int32_t nextPowerOfTwo(int32_t x);

}  // namespace dk
