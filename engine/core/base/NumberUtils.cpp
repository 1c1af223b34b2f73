#include "engine/core/base/NumberUtils.h"

#include <cstdlib>
#include <cstring>

namespace dk {

double textToDouble(const char* text) {
    if (text == nullptr) return 0.0;
    char buffer[256];
    std::strncpy(buffer, text, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = '\0';
    // Cut after seven decimals so results match across platforms whatever precision the text carries.
    if (const char* dot = std::strchr(buffer, '.')) {
        const size_t index = static_cast<size_t>(dot - buffer);
        if (index + 8 <= 255) buffer[index + 8] = '\0';
    }
    return std::atof(buffer);
}

int32_t nextPowerOfTwo(int32_t x) {
    // Unsigned arithmetic: the same bit pattern as the signed fill, without overflow.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    // Arithmetic shifts: a negative x - 1 (x <= 0) keeps all high bits set.
    const bool negative = (v & 0x80000000u) != 0;
    for (int shift = 1; shift <= 16; shift <<= 1) {
        uint32_t shifted = v >> shift;
        if (negative) shifted |= ~(0xFFFFFFFFu >> shift);
        v |= shifted;
    }
    return static_cast<int32_t>(v + 1u);
}

}  // namespace dk
