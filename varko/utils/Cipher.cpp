#include "varko/utils/Cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace varko {

namespace {

constexpr std::size_t kBlock = 16;

// The zero-padded key; wiped when it goes out of scope so the key text does not linger on the stack.
struct Key {
    explicit Key(const std::string& text) { std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes)); }
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    unsigned char bytes[kBlock] = {};
};

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// One whole operation through EVP; padding is EVP's default PKCS#7.
std::shared_ptr<Cipher::Data> run(bool encrypting, const void* bytes, std::size_t length, const std::string& keyText) {
    if (bytes == nullptr && length > 0) return nullptr;
    // EVP counts in int; the output needs one block more than the input.
    if (length > static_cast<std::size_t>(INT_MAX) - kBlock) return nullptr;
    if (!encrypting && (length == 0 || length % kBlock != 0)) return nullptr;

    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) return nullptr;
    const Key key(keyText);
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.bytes, nullptr, encrypting ? 1 : 0) != 1) {
        return nullptr;
    }

    auto out = std::make_shared<Cipher::Data>(length + kBlock);
    int written = 0;
    int last = 0;
    const auto* in = static_cast<const unsigned char*>(bytes);
    bool ok = EVP_CipherUpdate(context.get(), out->data(), &written, in, static_cast<int>(length)) == 1;
    ok = ok && EVP_CipherFinal_ex(context.get(), out->data() + written, &last) == 1;
    if (!ok) {
        // A failed decryption may have left plain text of the leading blocks behind.
        OPENSSL_cleanse(out->data(), out->size());
        return nullptr;
    }
    out->resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace

std::shared_ptr<Cipher::Data> Cipher::encrypt(const void* bytes, std::size_t length, const std::string& key) {
    return run(true, bytes, length, key);
}

std::shared_ptr<Cipher::Data> Cipher::decrypt(const void* bytes, std::size_t length, const std::string& key) {
    return run(false, bytes, length, key);
}

}  // namespace varko
