/*
 * Provides printf-style formatting into a heap buffer, tests for whether a code point is a space
 * or CJK, and UTF-8 to UTF-32 decoding. The decoder takes one sequence at a time: trailingBytesFor
 * reads the length the lead byte announces, isLegalUtf8Sequence checks the bytes, then the bytes
 * are summed and corrected by the offset table. utf8ToUtf32 runs one strict pass over a whole
 * string.
 */
#include "engine/core/base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace dk::StringUtils {

namespace {

constexpr size_t kFormatBufferSize = 100 * 1024;

// Continuation bytes that follow a lead byte.
int trailingBytesFor(uint8_t lead) {
    // Bytes below 0xC0, continuation bytes included, count as one-byte sequences;
    // isLegalUtf8Sequence then rejects a stray continuation byte as a lead.
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// Bits a lead byte contributes beyond its payload, subtracted after assembly.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

}  // namespace

std::string format(const char* fmt, ...) {
    // The buffer is allocated on each call without throwing; when allocation fails the result is
    // an empty string, not an exception.
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFormatBufferSize]);
    if (buffer == nullptr) return std::string();
    va_list args;
    va_start(args, fmt);
    // vsnprintf always ends the text inside the buffer, so longer output is cut; a NUL written by
    // the format, as by %c with 0, also ends the returned string early.
    std::vsnprintf(buffer.get(), kFormatBufferSize, fmt, args);
    va_end(args);
    return std::string(buffer.get());
}

bool isUnicodeSpace(char32_t ch) {
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
        (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char32_t ch) {
    return (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xF900 && ch <= 0xFAFF) ||
        (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0x3100 && ch <= 0x31BF) || (ch >= 0x2FF0 && ch <= 0x30FF) ||
        (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x1F004 && ch <= 0x1F682);
}

bool isLegalUtf8Sequence(const uint8_t* source, int length) {
    // Lengths above 4 fail here, so the 5- and 6-byte leads that trailingBytesFor still measures
    // never pass.
    if (length < 1 || length > 4) return false;
    const uint8_t lead = source[0];
    // Continuation bytes after the second one: always 0x80-0xBF.
    for (int i = length - 1; i >= 2; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF) return false;
    }
    if (length >= 2) {
        const uint8_t second = source[1];
        if (second < 0x80 || second > 0xBF) return false;
        // Four leads narrow the second byte: E0 and F0 forbid overlong forms, ED forbids
        // surrogates, and F4 forbids code points above U+10FFFF.
        switch (lead) {
            case 0xE0:
                if (second < 0xA0) return false;
                break;
            case 0xED:
                if (second > 0x9F) return false;
                break;
            case 0xF0:
                if (second < 0x90) return false;
                break;
            case 0xF4:
                if (second > 0x8F) return false;
                break;
            default:
                break;
        }
    }
    if (lead >= 0x80 && lead < 0xC2) return false;
    if (lead > 0xF4) return false;
    // The lead byte must announce exactly this length.
    return trailingBytesFor(lead) + 1 == length;
}

ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd, char32_t** targetStart,
                                    char32_t* targetEnd, int flags) {
    ConversionResult result = ConversionResult::OK;
    const uint8_t* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesFor(*source);
        // The sequence needs more bytes than remain; source still points at its lead, so a caller
        // can append input and resume there.
        if (extra >= sourceEnd - source) {
            result = ConversionResult::SOURCE_EXHAUSTED;
            break;
        }
        if (!isLegalUtf8Sequence(source, extra + 1)) {
            result = ConversionResult::SOURCE_ILLEGAL;
            break;
        }
        const uint8_t* lead = source;
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i) {
            ch += *source++;
            if (i < extra) ch <<= 6;
        }
        ch -= kOffsetsFromUtf8[extra];
        // The cursor goes back to the lead, so a pass resumed with a fresh target decodes this
        // sequence again and loses nothing.
        if (target >= targetEnd) {
            source = lead;
            result = ConversionResult::TARGET_EXHAUSTED;
            break;
        }
        if (ch >= 0xD800 && ch <= 0xDFFF) {
            if (flags == STRICT_CONVERSION) {
                source = lead;
                result = ConversionResult::SOURCE_ILLEGAL;
                break;
            }
            *target++ = 0xFFFD;
        } else {
            *target++ = ch;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool utf8ToUtf32(const std::string& utf8, std::u32string& outUtf32) {
    if (utf8.empty()) {
        outUtf32.clear();
        return true;
    }
    // Every code point takes at least one byte, so one char32_t per input byte is always enough
    // room.
    std::u32string work(utf8.size(), U'\0');
    const uint8_t* source = reinterpret_cast<const uint8_t*>(utf8.data());
    const uint8_t* sourceEnd = source + utf8.size();
    char32_t* target = work.data();
    char32_t* targetEnd = target + work.size();
    if (convertUtf8ToUtf32(&source, sourceEnd, &target, targetEnd, STRICT_CONVERSION) != ConversionResult::OK) {
        return false;
    }
    work.resize(static_cast<size_t>(target - work.data()));
    outUtf32 = std::move(work);
    return true;
}

std::string printableAscii(std::string text) {
    for (char& c : text) {
        // This holds whether char is signed or not: bytes from 0x80 up are either negative or
        // above 0x7E; DEL (0x7F) is replaced too.
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    return text;
}

}  // namespace dk::StringUtils
