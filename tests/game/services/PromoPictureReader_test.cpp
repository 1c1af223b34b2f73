// Which answers the promotional picture takes: the address, the status, the body's size and the
// size its header declares, read before any pixel is decoded.
#include "game/services/PromoPictureReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/images/Image.h"
#include "tests/support/ImageFixtures.h"

namespace dk::test {
namespace {

// read takes the body as chars, so the byte fixtures are copied across.
std::vector<char> chars(const Bytes& b) { return std::vector<char>(b.begin(), b.end()); }

Bytes png(int w, int h) {
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    // Four bytes per pixel, every one 200, alpha included.
    spec.pixels.assign(std::size_t(w) * h * 4, 200);
    return makePng(spec);
}
Bytes jpeg(int w, int h) { return makeJpeg(w, h, false, Bytes(std::size_t(w) * h * 3, 120)); }
Bytes webp(int w, int h) { return makeWebp(w, h, true, Bytes(std::size_t(w) * h * 4, 90)); }

// A PNG whose header claims w x h, with no pixels behind it.
Bytes pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    // The PNG signature, then the IHDR chunk's 13-byte length and its type.
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h}) {
        // Width then height, each big-endian: 20000 is 0x00004E20 and goes in as 00 00 4E 20.
        for (int shift : {24, 16, 8, 0}) b.push_back(std::uint8_t(v >> shift));
    }
    // Bit depth 8, colour type 6, three zero method fields, then four zero bytes in the CRC's
    // place; no image data follows.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

TEST(PromoPictureReader, OnlyHttpsAddressesAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.test/p.png", true},
        {"HTTPS://example.test/p.png", true},
        {"https://x", true},
        {"https://", false},
        {"http://example.test/p.png", false},
        {"ftp://example.test/p.png", false},
        {"file:///tmp/p.png", false},
        {"p.png", false},
        {"", false},
        {" https://example.test", false},
        {"httpsx://example.test", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PromoPictureReader::isAllowedAddress(c.url), c.allowed) << c.url;
}

TEST(PromoPictureReader, ReadsTheSizeEachFormatDeclares) {
    struct Case {
        const char* what;
        Bytes bytes;
        int w, h;
    };
    // A width of 0xFFFFFFFF comes back as 0x7FFFFFFF, the largest int, rather than wrapping to a
    // negative number.
    const Case cases[] = {
        {"png", png(37, 11), 37, 11},
        {"jpeg", jpeg(33, 17), 33, 17},
        {"webp", webp(21, 9), 21, 9},
        {"png header alone", pngHeaderOnly(20000, 3), 20000, 3},
        {"png header beyond int", pngHeaderOnly(0xFFFFFFFFu, 1), 0x7FFFFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        ASSERT_TRUE(PromoPictureReader::readDeclaredSize(c.bytes.data(), c.bytes.size(), w, h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    const Bytes fullPng = png(4, 4);
    const Bytes fullJpeg = jpeg(8, 8);
    // Each is cut short, breaks a JPEG segment's rules, or is a format the reader does not take: a
    // WebP cut off inside its first chunk tag and a GIF.
    const std::vector<Bytes> unreadable = {
        {},
        Bytes(fullPng.begin(), fullPng.begin() + 20),  // cut inside IHDR
        Bytes(fullJpeg.begin(), fullJpeg.begin() + 20),  // cut before the frame header
        {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02},  // a scan before any frame
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01},  // a segment length below its own two bytes
        {0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0x00},  // a segment past the end
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8'},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
    };
    for (const Bytes& b : unreadable) {
        // The outputs start at -5; only the false result is checked, not whether they are left
        // alone.
        int w = -5, h = -5;
        EXPECT_FALSE(PromoPictureReader::readDeclaredSize(b.data(), b.size(), w, h)) << b.size();
    }
}

TEST(PromoPictureReader, UsesOnlyA2xxAnswerWithASmallEnoughPicture) {
    const std::vector<char> good = chars(png(40, 20));
    struct Case {
        const char* what;
        bool succeeded;
        std::int64_t status;
        std::vector<char> body;
        bool used;
    };
    std::vector<char> padded = good;
    // The PNG's end is followed by zero bytes up to kMaxBytes, so the limit is on the body's size,
    // not the picture's, and the trailing bytes do not stop decoding.
    padded.resize(PromoPictureReader::kMaxBytes, '\0');  // trailing bytes after the picture's end
    std::vector<char> over = padded;
    over.push_back('\0');
    // Used only when the exchange succeeded, the status is 200 to 299, and the body is at most
    // kMaxBytes, a known format and at most 4096 pixels on each side; a huge declared size is
    // refused from the header alone, and gzip or HTML bodies are not pictures.
    const Case cases[] = {
        {"200", true, 200, good, true},
        {"203", true, 203, good, true},
        {"299", true, 299, good, true},
        {"exchange failed", false, 200, good, false},
        {"199", true, 199, good, false},
        {"300", true, 300, good, false},
        {"404 with a picture", true, 404, good, false},
        {"500", true, 500, good, false},
        {"empty", true, 200, {}, false},
        {"exactly 4 MiB", true, 200, padded, true},
        {"4 MiB and a byte", true, 200, over, false},
        {"4096 wide png", true, 200, chars(png(4096, 1)), true},
        {"4097 wide png", true, 200, chars(png(4097, 1)), false},
        {"4097 high png", true, 200, chars(png(1, 4097)), false},
        {"4097 wide jpeg", true, 200, chars(jpeg(4097, 8)), false},
        {"4097 high webp", true, 200, chars(webp(2, 4097)), false},
        {"jpeg", true, 200, chars(jpeg(16, 8)), true},
        {"webp", true, 200, chars(webp(16, 8)), true},
        {"a huge header with nothing behind", true, 200, chars(pngHeaderOnly(16384, 16384)), false},
        {"a page", true, 200, std::vector<char>{'<', 'h', 't', 'm', 'l', '>'}, false},
        {"gzip", true, 200, chars(gzipped(png(4, 4))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RefPtr<Image> image = PromoPictureReader::read(c.succeeded, c.status, c.body);
        // bool(image) says whether the body was used; a refused answer gives an empty RefPtr.
        EXPECT_EQ(bool(image), c.used);
        if (image) {
            EXPECT_GT(image->getWidth(), 0);
        }
    }
    // The dimensions come through unchanged from the 40 x 20 PNG.
    const RefPtr<Image> image = PromoPictureReader::read(true, 200, good);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 40);
    EXPECT_EQ(image->getHeight(), 20);
}

}  // namespace
}  // namespace dk::test
