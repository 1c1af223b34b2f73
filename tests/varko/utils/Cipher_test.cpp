// AES-128 ECB with PKCS#7: known answers, sizes, round trips, how the key text becomes the key,
// and what is refused.
#include "varko/utils/Cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using varko::Cipher;

// Turns each pair of hex digits into a byte; the condition i + 1 < size needs a full pair, so an
// odd last digit is dropped.
std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

// The key goes in as a std::string of raw bytes, which may hold zeros.
std::string keyText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Cipher, KnownAnswerBlockAndPadding) {
    // The AES-128 example of the standard's appendix: one block, key 00..0f.
    const std::string key = keyText(hex("000102030405060708090a0b0c0d0e0f"));
    const auto plain = hex("00112233445566778899aabbccddeeff");
    // Sixteen bytes of plain text give 32 of output: a full block of padding follows when the
    // input fills its last block.
    const auto cipher = Cipher::encrypt(plain.data(), plain.size(), key);
    ASSERT_NE(cipher, nullptr);
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(cipher->begin(), cipher->begin() + 16),
              hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    // ECB: the padding block is enciphered on its own, exactly as 0 bytes encrypt.
    const auto empty = Cipher::encrypt(plain.data(), 0, key);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->size(), 16u);
    // The second block equals the ciphertext of no input at all, because in ECB each block is
    // enciphered apart from the others.
    EXPECT_EQ(std::vector<std::uint8_t>(cipher->begin() + 16, cipher->end()), *empty);

    // Decrypting drops the whole padding block and gives back the 16 original bytes.
    const auto back = Cipher::decrypt(cipher->data(), cipher->size(), key);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, plain);
    const auto backEmpty = Cipher::decrypt(empty->data(), empty->size(), key);
    ASSERT_NE(backEmpty, nullptr);
    EXPECT_TRUE(backEmpty->empty());
}

TEST(Cipher, OutputLengthIsTheNextWholeBlock) {
    const std::string text(100, 'x');
    // The size is 16 * (n / 16 + 1): 0 and 15 give 16, 16 and 17 give 32, 100 gives 112; a
    // multiple of 16 always gains a whole padding block.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
        // A one-byte key is accepted.
        const auto cipher = Cipher::encrypt(text.data(), n, "k");
        ASSERT_NE(cipher, nullptr) << n;
        EXPECT_EQ(cipher->size(), 16 * (n / 16 + 1)) << n;
        const auto back = Cipher::decrypt(cipher->data(), cipher->size(), "k");
        ASSERT_NE(back, nullptr) << n;
        EXPECT_EQ(std::string(back->begin(), back->end()), text.substr(0, n)) << n;
    }
}

TEST(Cipher, KeyIsTheFirstSixteenBytesZeroPadded) {
    const std::string message = "{\"msg\":1,\"x\":2}";
    auto encrypt = [&](const std::string& key) { return *Cipher::encrypt(message.data(), message.size(), key); };
    // "abc" plus 13 zero bytes makes 16 bytes, the zero-padded form of the short key.
    EXPECT_EQ(encrypt("abc"), encrypt(std::string("abc") + std::string(13, '\0')));
    // Only the first 16 bytes count, so the different tails "WXYZ" and "1234" make no difference.
    EXPECT_EQ(encrypt("0123456789abcdefWXYZ"), encrypt("0123456789abcdef1234"));
    EXPECT_EQ(encrypt(""), encrypt(std::string(16, '\0')));
    EXPECT_NE(encrypt("abc"), encrypt("abd"));
    // The sixteenth byte still counts.
    EXPECT_NE(encrypt("0123456789abcdeX"), encrypt("0123456789abcdef"));
}

TEST(Cipher, RefusesWhatItCannotDecrypt) {
    const std::string message = "thirty-two bytes of plain text..";
    ASSERT_EQ(message.size(), 32u);
    const auto cipher = Cipher::encrypt(message.data(), message.size(), "the right key");
    ASSERT_NE(cipher, nullptr);
    // A copy, to show afterwards that none of the refused calls changed the input buffer.
    const std::vector<std::uint8_t> before = *cipher;

    // 15 bytes; a whole cipher text under another key (its padding comes out wrong); nothing.
    EXPECT_EQ(Cipher::decrypt(cipher->data(), 15, "the right key"), nullptr);
    // Sixteen bytes of the message encrypt to 32; under another key the deciphered padding fails
    // its check, and decrypt returns null.
    const auto first32 = Cipher::encrypt(message.data(), 16, "the right key");
    EXPECT_EQ(Cipher::decrypt(first32->data(), first32->size(), "another key"), nullptr);
    EXPECT_EQ(Cipher::decrypt(cipher->data(), 0, "the right key"), nullptr);
    // A null pointer with a nonzero length is refused by both calls instead of being read.
    EXPECT_EQ(Cipher::decrypt(nullptr, 16, "the right key"), nullptr);
    EXPECT_EQ(Cipher::encrypt(nullptr, 1, "the right key"), nullptr);
    EXPECT_EQ(*cipher, before);
}

TEST(Cipher, WritesNothingAboutKeyOrText) {
    const std::string key = "SECRET-KEY-4711";
    const std::string message = "PLAINTEXT-0815";
    // Both streams are captured around every call, successful and refused.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto cipher = Cipher::encrypt(message.data(), message.size(), key);
    Cipher::decrypt(cipher->data(), cipher->size(), key);
    Cipher::decrypt(cipher->data(), cipher->size(), "wrong");
    // Seven bytes are not a whole block, so this is a third kind of refusal.
    Cipher::decrypt(cipher->data(), 7, key);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find(key), std::string::npos);
    EXPECT_EQ(out.find(message), std::string::npos);
}

}  // namespace
