// Arbitrary bytes deciphered (the first byte picks how many of the next bytes form the key text):
// refused, or plain text that enciphers back to exactly the same bytes.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "varko/utils/Cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 24, size - 1);
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const uint8_t* cipher = data + 1 + keyLength;
    const std::size_t length = size - 1 - keyLength;

    const auto plain = varko::Cipher::decrypt(cipher, length, key);
    if (!plain) return 0;
    if (length == 0 || length % 16 != 0 || plain->size() >= length || plain->size() + 16 < length) std::abort();
    const auto again = varko::Cipher::encrypt(plain->data(), plain->size(), key);
    if (!again || again->size() != length || !std::equal(again->begin(), again->end(), cipher)) std::abort();
    return 0;
}
