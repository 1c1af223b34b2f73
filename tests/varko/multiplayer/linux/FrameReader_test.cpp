// Frames as they go over the wire, and how the reader cuts (or refuses) what a peer sends.
#include "varko/multiplayer/linux/FrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace varko::multiplayer;
using Bytes = std::vector<std::uint8_t>;

// Writes a frame head: the length as 4 big-endian bytes, then the type byte. A negative type
// leaves the type out, for input cut right after the length. The length counts the type byte plus
// the body, so a 2-byte body has length 3.
Bytes header(std::uint32_t length, int type) {
    Bytes out = {std::uint8_t(length >> 24), std::uint8_t(length >> 16), std::uint8_t(length >> 8),
                 std::uint8_t(length)};
    if (type >= 0) out.push_back(std::uint8_t(type));
    return out;
}

// Joins byte strings, so wire input can be built piece by piece.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Everything the reader yields for the bytes, fed `chunk` bytes at a time: "type:body" per frame,
// then "malformed" or "more" for how it ends.
std::vector<std::string> readAll(const Bytes& bytes, std::size_t chunk) {
    FrameReader reader;
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        Frame frame;
        // Every frame already buffered is taken before more bytes are fed, so one large chunk can
        // yield several frames in a row.
        const FrameReader::Status status = reader.next(frame);
        if (status == FrameReader::Status::FRAME) {
            out.push_back(std::to_string(int(frame.type)) + ":" + std::string(frame.body.begin(), frame.body.end()));
            continue;
        }
        if (status == FrameReader::Status::MALFORMED) {
            out.push_back("malformed");
            return out;
        }
        // Once the input is used up, the result is "end" if the reader holds nothing and "more" if
        // a partial frame waits.
        if (at == bytes.size()) {
            out.push_back(reader.buffered() == 0 ? "end" : "more");
            return out;
        }
        // The chunk is never larger than room(), so append takes all of it. With chunks of 1 << 20
        // this is the whole input, or as much as fits.
        const std::size_t n = std::min({chunk, bytes.size() - at, reader.room()});
        reader.append(bytes.data() + at, n);
        at += n;
    }
}

TEST(LinuxFrameWire, AppendFrameWritesLengthTypeAndBody) {
    Bytes out;
    const Bytes body = text("abc");
    // On the wire DATA is type 2 and BYE type 3. "abc" gives length 4, and an empty bye gives
    // length 1.
    ASSERT_TRUE(appendFrame(out, FrameType::DATA, body.data(), body.size()));
    ASSERT_TRUE(appendFrame(out, FrameType::BYE, nullptr, 0));
    EXPECT_EQ(out, header(4, 2) + text("abc") + header(1, 3));

    // The largest body plus its type byte gives length 65536, so kMaxFrameBody is 65535.
    const Bytes largest(kMaxFrameBody, 7);
    Bytes big;
    ASSERT_TRUE(appendFrame(big, FrameType::DATA, largest.data(), largest.size()));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 5), header(65536, 2));
    Bytes refused = text("kept");
    const Bytes tooLarge(kMaxFrameBody + 1, 7);
    // A body one byte over the limit is refused and leaves the output as it was.
    EXPECT_FALSE(appendFrame(refused, FrameType::DATA, tooLarge.data(), tooLarge.size()));
    EXPECT_EQ(refused, text("kept"));
}

TEST(LinuxFrameWire, ReaderCutsFramesWhateverTheChunking) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> expected;
    };
    // Each case runs at three chunk sizes, so a frame split anywhere, even inside its length, must
    // be cut the same way. Length 0 cannot hold even a type byte. 65537 and 70 KiB exceed the
    // limit, types 0 and 9 are unknown, and a bye must have no body. In the last case the text's
    // first four bytes, read as a length, are far past the limit.
    const std::vector<Case> cases = {
        {"two frames", header(3, 2) + text("hi") + header(1, 3), {"2:hi", "3:", "end"}},
        {"empty data", header(1, 2), {"2:", "end"}},
        {"hello body", header(4, 1) + text("xyz"), {"1:xyz", "end"}},
        {"cut in the length", header(3, 2) + text("hi") + Bytes{0, 0}, {"2:hi", "more"}},
        {"cut in the body", header(9, 2) + text("abc"), {"more"}},
        {"length zero", header(0, -1) + text("rest"), {"malformed"}},
        {"length above the limit", header(65537, 2), {"malformed"}},
        {"70 KiB", header(70 * 1024, 2) + Bytes(100, 1), {"malformed"}},
        {"unknown type", header(2, 9) + text("x"), {"malformed"}},
        {"type zero", header(1, 0), {"malformed"}},
        {"bye with a body", header(2, 3) + text("x"), {"malformed"}},
        {"garbage after a frame", header(1, 3) + text("GET / HTTP/1.1\r\n\r\n"), {"3:", "malformed"}},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(1 << 20)}) {
            EXPECT_EQ(readAll(c.bytes, chunk), c.expected) << c.name << ", chunks of " << chunk;
        }
    }
}

TEST(LinuxFrameWire, ReaderHoldsOneLargestFrameAndNoMore) {
    FrameReader reader;
    const Bytes largest = header(65536, 2) + Bytes(kMaxFrameBody, 5);
    // The capacity is exactly one largest frame: 4 length bytes, 1 type byte and kMaxFrameBody
    // bytes of body.
    EXPECT_EQ(reader.room(), largest.size());
    const Bytes extra = largest + header(1, 3);
    reader.append(extra.data(), extra.size());  // takes only what fits
    // The bye's 5 bytes did not fit and were left out.
    EXPECT_EQ(reader.buffered(), largest.size());
    EXPECT_EQ(reader.room(), 0u);
    Frame frame;
    ASSERT_EQ(reader.next(frame), FrameReader::Status::FRAME);
    EXPECT_EQ(frame.body.size(), kMaxFrameBody);
    // Taking the frame frees the whole capacity at once.
    EXPECT_EQ(reader.room(), FrameReader::kCapacity);
    EXPECT_EQ(reader.next(frame), FrameReader::Status::NEED_MORE);

    // Once malformed, it stays so, whatever comes after.
    const Bytes bad = header(0, -1);
    reader.append(bad.data(), bad.size());
    EXPECT_EQ(reader.next(frame), FrameReader::Status::MALFORMED);
    const Bytes good = header(1, 3);
    reader.append(good.data(), good.size());
    EXPECT_EQ(reader.next(frame), FrameReader::Status::MALFORMED);
    EXPECT_TRUE(reader.isMalformed());
}

}  // namespace
