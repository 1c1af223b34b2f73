/*
 * Tests whether a code point falls in the table of inclusive ranges, where both first and last
 * belong to a range.
 */
#include "engine/core/base/UnicodeFormat.h"

namespace dk {

namespace {

struct Range {
    char32_t first, last;
};

// Every code point of category Cf, Unicode 15.
constexpr Range kFormat[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

}  // namespace

bool isUnicodeFormat(char32_t ch) {
    // A linear scan that returns on the first hit, so the order of entries does not matter; a miss
    // checks all 21 ranges.
    for (const Range& range : kFormat) {
        if (ch >= range.first && ch <= range.last) return true;
    }
    return false;
}

}  // namespace dk
