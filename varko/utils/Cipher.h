#pragma once
// AES-128 in ECB mode with PKCS#7 padding over byte strings: the encryption of the online match
// messages. The key is the first 16 bytes of the caller's key text, padded with zero bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varko {

class Cipher {
public:
    using Data = std::vector<std::uint8_t>;

    // n bytes give 16 x (n / 16 + 1) bytes of cipher text. Null on any failure (also for a null
    // pointer with a non-zero length); the input is never changed.
    static std::shared_ptr<Data> encrypt(const void* bytes, std::size_t length, const std::string& key);
    // The plain text, or null when the length is not a positive multiple of 16 or the padding found
    // after deciphering is wrong (which a wrong key almost always gives).
    static std::shared_ptr<Data> decrypt(const void* bytes, std::size_t length, const std::string& key);
};

}  // namespace varko
