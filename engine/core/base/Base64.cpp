/*
 * Decodes standard base64 text into bytes, turning each group of four alphabet characters into
 * three bytes. base64Decode writes into a buffer the caller supplies and reports the byte count.
 * base64DecodeToBuffer sizes and allocates that buffer with malloc and hands it to the caller, who
 * frees it.
 */
#include "engine/core/base/Base64.h"

#include <cstdio>
#include <cstdlib>

namespace dk {

namespace {

// 6-bit value of an alphabet character, -1 for anything else.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

int base64Decode(const unsigned char* in, uint32_t inLength, unsigned char* out, uint32_t* outLength) {
    uint32_t written = 0;
    if (inLength == 0 || in == nullptr) {
        *outLength = 0;
        return 0;
    }
    uint32_t accumulator = 0;
    int charsInGroup = 0;
    bool sawPadding = false;
    // Characters outside the alphabet, such as line breaks, are skipped, and the first '=' ends
    // the input. Without an '=', a trailing group of fewer than four characters is dropped.
    for (uint32_t i = 0; i < inLength; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            sawPadding = true;
            break;
        }
        const int value = base64Value(c);
        if (value < 0) continue;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        if (++charsInGroup == 4) {
            out[written++] = static_cast<unsigned char>(accumulator >> 16);
            out[written++] = static_cast<unsigned char>(accumulator >> 8);
            out[written++] = static_cast<unsigned char>(accumulator);
            accumulator = 0;
            charsInGroup = 0;
        }
    }
    int result = 0;
    // Example: "TWE=" leaves the three values 19, 22 and 4, so the accumulator is 79236. Shifting
    // it right by 10 and by 2 gives the bytes 77 and 97.
    if (sawPadding) {
        switch (charsInGroup) {
            case 3:  // 18 bits: two bytes and 2 spare bits
                out[written++] = static_cast<unsigned char>(accumulator >> 10);
                out[written++] = static_cast<unsigned char>(accumulator >> 2);
                break;
            case 2:  // 12 bits: one byte and 4 spare bits
                out[written++] = static_cast<unsigned char>(accumulator >> 4);
                break;
            case 1:
                std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
                result = 1;
                break;
            default:
                break;
        }
    }
    *outLength = written;
    return result;
}

int32_t base64DecodeToBuffer(const unsigned char* in, uint32_t inLength, unsigned char** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr) return 0;
    // Allows three bytes per full group of four characters plus one spare, so "TWE=" gets 4 bytes
    // of room for its 2.
    const size_t capacity = static_cast<size_t>(inLength / 4) * 3 + 1;
    auto* buffer = static_cast<unsigned char*>(std::malloc(capacity));
    if (buffer == nullptr) return 0;
    uint32_t length = 0;
    if (base64Decode(in, inLength, buffer, &length) != 0) {
        std::printf("Base64Utils: error decoding");
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    // Zero means either empty output or a failure, and after a failure *out stays null.
    return static_cast<int32_t>(length);
}

}  // namespace dk
