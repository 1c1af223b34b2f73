#pragma once

#include <cstdint>

namespace dk {

// Decodes standard base64 (RFC 4648 alphabet, "=" padding) into out, which must hold
// (inLength / 4) * 3 + 1 bytes. Characters outside the alphabet are skipped; decoding stops at the
// first "=". Returns 0 on success, 1 when a single character precedes "="; *outLength is set either way.
int base64Decode(const unsigned char* in, uint32_t inLength, unsigned char* out, uint32_t* outLength);

// Decodes into a new malloc'ed buffer owned by the caller; returns its length, or 0 with *out null.
int32_t base64DecodeToBuffer(const unsigned char* in, uint32_t inLength, unsigned char** out);

}  // namespace dk
