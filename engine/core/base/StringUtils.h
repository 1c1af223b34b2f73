#pragma once

#include <cstdint>
#include <string>

namespace dk::StringUtils {

// Outcome of one UTF-8 to UTF-32 conversion pass.
enum class ConversionResult : int {
    OK = 0,
    SOURCE_EXHAUSTED = 1,  // a sequence runs past the end of the input
    TARGET_EXHAUSTED = 2,  // no room left in the output
    SOURCE_ILLEGAL = 3,  // an ill-formed sequence or a forbidden code point
};

enum ConversionFlags : int {
    STRICT_CONVERSION = 0,
    LENIENT_CONVERSION = 1,  // surrogates become U+FFFD instead of failing
};

// printf into a string; at most 102,399 characters are kept.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

bool isUnicodeSpace(char32_t ch);
bool isCJKUnicode(char32_t ch);

// Strict conversion of a whole string. On failure the output is left as it was.
bool utf8ToUtf32(const std::string& utf8, std::u32string& outUtf32);

// One conversion pass; both cursors are left after the last complete step.
ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd, char32_t** targetStart,
                                    char32_t* targetEnd, int flags);

// True when the bytes at source (length 1 to 6) form one well-formed UTF-8 sequence.
bool isLegalUtf8Sequence(const uint8_t* source, int length);

// Text from a file as one line of the log: bytes other than printable ASCII become '?'.
std::string printableAscii(std::string text);

}  // namespace dk::StringUtils
