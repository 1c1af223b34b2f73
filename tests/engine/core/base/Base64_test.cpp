/*
 * Tests the two base64 decoders. base64Decode writes into the caller's buffer and reports the
 * length through a pointer, returning 0 on success and 1 on an incomplete group.
 * base64DecodeToBuffer allocates its own buffer and returns the decoded length, and on error it
 * returns 0 and nulls the pointer. A parameterised table covers padding, skipped whitespace, a
 * dangling character, text after padding and empty input, and separate tests check the error
 * messages and a long round trip against a local encoder.
 */
#include "engine/core/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/base/MallocPtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Views the string's bytes as the unsigned characters the decoders take.
const unsigned char* chars(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

struct DecodeCase {
    const char* name;
    std::string text;
    Bytes expected;
};

// Makes gtest print a failing parameter by its case name.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, DecodesToTheExpectedBytes) {
    const DecodeCase& c = GetParam();
    // Sized text length / 4 * 3 + 1 and filled with 0xEE; "QUJDR" gets 5 / 4 * 3 + 1 = 4 bytes for
    // its 3 outputs.
    std::vector<unsigned char> out(c.text.size() / 4 * 3 + 1, 0xEE);
    // Preset to 999 so the check shows the decoder writes the length.
    uint32_t length = 999;
    EXPECT_EQ(dk::base64Decode(chars(c.text), static_cast<uint32_t>(c.text.size()), out.data(), &length), 0);
    ASSERT_EQ(length, c.expected.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + length), c.expected);

    unsigned char* decoded = nullptr;
    EXPECT_EQ(dk::base64DecodeToBuffer(chars(c.text), static_cast<uint32_t>(c.text.size()), &decoded),
              static_cast<int32_t>(c.expected.size()));
    // MallocPtr owns the decoder's allocation, and the test requires a non-null buffer even for
    // the Empty case.
    const dk::MallocPtr<unsigned char> buffer(decoded);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Bytes(buffer.get(), buffer.get() + c.expected.size()), c.expected);
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Table, Base64Decode,
                         ::testing::Values(DecodeCase{"ThreeBytes", "QUJD", {0x41, 0x42, 0x43}},
                                           DecodeCase{"OnePad", "QUI=", {0x41, 0x42}},
                                           DecodeCase{"TwoPads", "QQ==", {0x41}},
                                           DecodeCase{"DanglingCharacterDropped", "QUJDR", {0x41, 0x42, 0x43}},
                                           DecodeCase{"BlankSkipped", "QU JD", {0x41, 0x42, 0x43}},
                                           DecodeCase{"LineBreaksSkipped", "QU\nJD\r\nRA==", {0x41, 0x42, 0x43, 0x44}},
                                           DecodeCase{"TextAfterPaddingIgnored", "QQ==QUJD", {0x41}},
                                           DecodeCase{"HighAlphabet", "+/+/", {0xFB, 0xFF, 0xBF}},
                                           DecodeCase{"Empty", "", {}}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The first group yields 3 bytes; the second has a single character before padding, too few bits
// for a byte, so decoding fails with 1.
TEST(Base64, SingleCharacterBeforePaddingIsAnError) {
    const std::string text = "QUJDQ===";
    std::vector<unsigned char> out(8);
    uint32_t length = 999;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dk::base64Decode(chars(text), static_cast<uint32_t>(text.size()), out.data(), &length), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(length, 3u);  // only the bytes written before the broken group
}

TEST(Base64, BufferVariantReportsTheErrorAndReturnsNothing) {
    const std::string text = "Q===";
    // Preset to a non-null value so the test shows the decoder resets it to nullptr on error.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(0x1);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int32_t n = dk::base64DecodeToBuffer(chars(text), static_cast<uint32_t>(text.size()), &buffer);
    // Flushes buffered stdout so the printed message is in the capture before it is read.
    std::fflush(stdout);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(out, "Base64Utils: error decoding");
}

TEST(Base64, LongTextFillsTheComputedBufferExactly) {
    // 3,000 bytes with every value encode to 4,000 characters; the output fits (length / 4) * 3 + 1.
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes original(3000);
    // i * 7 is truncated to a byte; since 7 is odd, i from 0 to 255 hits every byte value.
    for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7);
    std::string text;
    for (size_t i = 0; i < original.size(); i += 3) {
        const uint32_t v = (original[i] << 16) | (original[i + 1] << 8) | original[i + 2];
        // Shifts of 18, 12, 6 and 0 cut the 24-bit group into four 6-bit indexes; 3,000 bytes make
        // 1,000 groups, so no padding is needed and the buffer is 4000 / 4 * 3 + 1 = 3001 bytes.
        for (int s = 18; s >= 0; s -= 6) text += kAlphabet[(v >> s) & 63];
    }
    unsigned char* out = nullptr;
    const int32_t n = dk::base64DecodeToBuffer(chars(text), static_cast<uint32_t>(text.size()), &out);
    const dk::MallocPtr<unsigned char> buffer(out);
    ASSERT_EQ(n, 3000);
    EXPECT_EQ(Bytes(buffer.get(), buffer.get() + 3000), original);
}

}  // namespace
