/*
 * Checks the decompression helpers in ZipUtils against streams made here with zlib. It covers gzip
 * and zlib inflation into a growing malloc buffer and recognition of gzip and DKZ headers. It also
 * covers the DKZ container: a 16-byte header followed by a zlib or zstd payload, optionally
 * enciphered with a key stream. makeDKZ and makeZstdDKZ build containers, and inflateDKZ unpacks
 * them into an Unpacked that frees the result. The DKZ fixture resets the key before each test,
 * because setDKZKeyPart changes the key that later calls use.
 */
#include "engine/core/base/ZipUtils.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// windowBits 15 writes a zlib stream, 31 a gzip one.
Bytes deflateBytes(const Bytes& data, int windowBits) {
    // Uses level 9 and memory level 8 at the default strategy. The output buffer is sized from
    // deflateBound plus slack, so a single Z_FINISH call must end the stream.
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&s, data.size()) + 64);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes zlibBytes(const Bytes& data) { return deflateBytes(data, 15); }
Bytes gzipBytes(const Bytes& data) { return deflateBytes(data, 31); }

Bytes patterned(size_t n) {
    Bytes b(n);
    // A fixed, mostly repeating byte pattern, so a given size always compresses the same way and
    // unpacks to known bytes.
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 31 + i / 97) & 0xFF);
    return b;
}

// Seeded, so a run is repeatable. Only the low 8 bits of each draw are kept, and the result hardly
// compresses.
Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

// Owns a result buffer and frees it with free, so every buffer the helpers hand out must come from
// the malloc family. length keeps the raw answer, including -1.
struct Unpacked {
    ssize_t length = 0;
    uint8_t* data = nullptr;
    ~Unpacked() { std::free(data); }
};

// Header fields for makeDKZ: kind is the fourth magic byte, '!' for plain and 'p' for enciphered.
// A negative lengthOverride means the real payload size is written.
struct DKZOptions {
    char kind = '!';
    uint16_t compression = 0;
    uint16_t version = 0;
    int64_t lengthOverride = -1;
};

void putBigEndian16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void putBigEndian32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Builds a container; an enciphered one is enciphered with the current key (the cipher is an XOR
// with the key stream, so deciphering plain words enciphers them).
Bytes makeDKZ(const Bytes& payload, const DKZOptions& o = {}) {
    // The layout is 'DKZ' and the kind byte, then compression and version as big-endian 16-bit
    // values at offsets 4 and 6. Bytes 8 to 11 are left zero, the big-endian length sits at 12,
    // and the zlib stream starts at 16.
    Bytes packed = zlibBytes(payload);
    Bytes c(16 + packed.size());
    c[0] = 'D';
    c[1] = 'K';
    c[2] = 'Z';
    c[3] = static_cast<uint8_t>(o.kind);
    putBigEndian16(&c[4], o.compression);
    putBigEndian16(&c[6], o.version);
    putBigEndian32(&c[12], static_cast<uint32_t>(o.lengthOverride >= 0 ? o.lengthOverride : payload.size()));
    std::memcpy(&c[16], packed.data(), packed.size());
    if (o.kind == 'p') {
        // Everything from the length field on is enciphered in whole words. For a 105-byte
        // container that is (105 - 12) / 4 = 23 words, and the one byte left over stays plain.
        const size_t words = (c.size() - 12) / 4;
        // The bytes are copied into a uint32_t vector because offset 12 of the byte buffer need
        // not be aligned for word access.
        std::vector<uint32_t> aligned(words);
        std::memcpy(aligned.data(), &c[12], words * 4);
        dk::ZipUtils::decodeEncryptedDKZ(aligned.data(), static_cast<int>(words));
        std::memcpy(&c[12], aligned.data(), words * 4);
    }
    return c;
}

// Takes the container by value, so whatever inflateDKZBuffer does to the bytes stays on this copy.
// It hands the buffer to out even on failure.
int inflateDKZ(Bytes container, Unpacked& out) {
    uint8_t* data = nullptr;
    const int n = dk::ZipUtils::inflateDKZBuffer(container.data(), container.size(), &data);
    out.data = data;
    out.length = n;
    return n;
}

TEST(ZipUtils, RecognisesContainersByTheirFirstBytes) {
    const uint8_t gzip[] = {0x1F, 0x8B};
    const uint8_t notGzip[] = {0x1F, 0x8C};
    EXPECT_TRUE(dk::ZipUtils::isGZipBuffer(gzip, 2));
    EXPECT_FALSE(dk::ZipUtils::isGZipBuffer(gzip, 1));
    EXPECT_FALSE(dk::ZipUtils::isGZipBuffer(notGzip, 2));
    EXPECT_FALSE(dk::ZipUtils::isGZipBuffer(nullptr, 2));

    struct Case {
        const char* head;
        size_t length;
        bool dkz;
    };
    // DKZ needs all 16 header bytes and a kind of '!' or 'p'. A 15-byte buffer, or any other byte
    // in the magic, fails.
    const Case cases[] = {{"DKZ!", 16, true},  {"DKZp", 16, true},  {"DKZ!", 15, false},
                          {"DKZx", 16, false}, {"CCZ!", 16, false}, {"DKY!", 16, false}};
    for (const Case& c : cases) {
        Bytes b(c.length, 0);
        std::memcpy(b.data(), c.head, 4);
        EXPECT_EQ(dk::ZipUtils::isDKZBuffer(b.data(), b.size()), c.dkz) << c.head << " " << c.length;
    }
}

TEST(ZipUtils, GzipOf600KBGrowsTheBufferTwice) {
    const Bytes original = patterned(614400);
    const Bytes gz = gzipBytes(original);
    Unpacked u;
    u.length = dk::ZipUtils::inflateMemory(gz.data(), gz.size(), &u.data);
    ASSERT_EQ(u.length, 614400);
    ASSERT_NE(u.data, nullptr);
    EXPECT_EQ(std::memcmp(u.data, original.data(), original.size()), 0);
    // 256 KB -> 512 KB -> 1 MB, and no further.
    EXPECT_GE(malloc_usable_size(u.data), 1024u * 1024u);
    EXPECT_LT(malloc_usable_size(u.data), 2u * 1024u * 1024u);
}

TEST(ZipUtils, SmallZlibStreamStaysInTheFirstBuffer) {
    const Bytes original = patterned(100);
    const Bytes z = zlibBytes(original);
    Unpacked u;
    u.length = dk::ZipUtils::inflateMemory(z.data(), z.size(), &u.data);
    ASSERT_EQ(u.length, 100);
    EXPECT_EQ(std::memcmp(u.data, original.data(), 100), 0);
    EXPECT_LT(malloc_usable_size(u.data), 512u * 1024u);
}

TEST(ZipUtils, HintSizedExactlyForTheOutputNeedsNoGrowth) {
    const Bytes original = patterned(4096);
    const Bytes z = zlibBytes(original);
    Unpacked u;
    // A hint of exactly the output size still has to produce the whole output.
    u.length = dk::ZipUtils::inflateMemoryWithHint(z.data(), z.size(), &u.data, 4096);
    ASSERT_EQ(u.length, 4096);
    EXPECT_EQ(std::memcmp(u.data, original.data(), 4096), 0);
}

TEST(ZipUtils, BrokenStreamsFailWithNullBuffer) {
    const Bytes big = randomBytes(300000, 7);  // incompressible: the cut lands inside the data
    const Bytes gz = gzipBytes(big);
    const Bytes z = zlibBytes(patterned(50000));
    Bytes corrupt = z;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    corrupt[corrupt.size() / 2 + 1] ^= 0x5A;
    Bytes badChecksum = z;
    badChecksum.back() ^= 0x01;

    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Cut streams, a flipped byte mid-stream, a bad trailing checksum, raw bytes and a bare gzip
    // magic must each give 0 and a null buffer.
    const Case cases[] = {
        {"gzip cut in half", Bytes(gz.begin(), gz.begin() + gz.size() / 2)},
        {"gzip without trailer", Bytes(gz.begin(), gz.end() - 8)},
        {"zlib cut after header", Bytes(z.begin(), z.begin() + 2)},
        {"zlib cut one byte short", Bytes(z.begin(), z.end() - 1)},
        {"corrupt data", corrupt},
        {"bad checksum", badChecksum},
        {"not compressed", patterned(1000)},
        {"gzip magic only", Bytes{0x1F, 0x8B}},
    };
    for (const Case& c : cases) {
        // Seeded with a non-null marker so that a failure which forgets to clear out is caught.
        // The marker is never dereferenced.
        uint8_t* out = reinterpret_cast<uint8_t*>(0x1);
        EXPECT_EQ(dk::ZipUtils::inflateMemory(c.bytes.data(), c.bytes.size(), &out), 0) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(0x1);
    EXPECT_EQ(dk::ZipUtils::inflateMemory(nullptr, 10, &out), 0);
    EXPECT_EQ(out, nullptr);
}

// A well-formed stream whose content is empty answers 0 like a failure, and so hands out no buffer.
TEST(ZipUtils, AnEmptyContentAnswersZeroWithoutABuffer) {
    // zlib header, a fixed-Huffman final block holding only its end code, then the Adler-32 of
    // nothing; and the same emptiness as zlib and gzip streams made by zlib itself.
    const Bytes handMade = {0x08, 0x5b, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x07, 0x01};
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {{"14-byte stream", handMade}, {"zlib", zlibBytes(Bytes{})}, {"gzip", gzipBytes(Bytes{})}};
    for (const Case& c : cases) {
        // Hints from one byte up to the default all lead to the same empty answer.
        for (size_t hint : {size_t{1}, size_t{64}, dk::ZipUtils::kDefaultInflateHint}) {
            uint8_t* out = reinterpret_cast<uint8_t*>(0x1);
            EXPECT_EQ(dk::ZipUtils::inflateMemoryWithHint(c.bytes.data(), c.bytes.size(), &out, hint), 0) << c.name;
            EXPECT_EQ(out, nullptr) << c.name << " " << hint;
        }
    }
}

TEST(ZipUtils, OutputAboveTheLimitFails) {
    const Bytes zeros(2 * 1024 * 1024, 0);  // 2 MB of zeros packs into about 2 KB
    const Bytes z = zlibBytes(zeros);
    {
        Unpacked u;
        // The fifth argument caps the output size: 2 MiB of output against a 1 MiB cap gives 0 and
        // no buffer.
        u.length = dk::ZipUtils::inflateMemoryWithHint(z.data(), z.size(), &u.data, 64 * 1024, 1024 * 1024);
        EXPECT_EQ(u.length, 0);
        EXPECT_EQ(u.data, nullptr);
    }
    {
        Unpacked u;
        // A cap equal to the output is allowed, so the limit is inclusive.
        u.length = dk::ZipUtils::inflateMemoryWithHint(z.data(), z.size(), &u.data, 64 * 1024, 2 * 1024 * 1024);
        EXPECT_EQ(u.length, 2 * 1024 * 1024);
    }
    EXPECT_GE(dk::ZipUtils::kMaxInflatedSize, 64u * 1024 * 1024);
}

class DKZ : public ::testing::Test {
protected:
    // Every DKZ test starts from this key, since KeyChangeDerivesANewKeyStream changes one part of
    // it.
    void SetUp() override { dk::ZipUtils::setDKZKey(0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u); }
};

TEST_F(DKZ, PlainRoundTripForEveryAcceptedVersion) {
    const Bytes original = patterned(20000);
    for (uint16_t version : {0, 1, 2}) {
        Unpacked u;
        ASSERT_EQ(inflateDKZ(makeDKZ(original, {'!', 0, version}), u), 20000) << version;
        EXPECT_EQ(std::memcmp(u.data, original.data(), original.size()), 0);
    }
}

TEST_F(DKZ, EncipheredRoundTrip) {
    // Random data keeps the container long, so words past the first 512 are deciphered too.
    for (size_t size : {size_t{10}, size_t{3000}, size_t{40000}}) {
        const Bytes original = randomBytes(size, static_cast<unsigned>(size));
        const Bytes container = makeDKZ(original, {'p'});
        Unpacked u;
        ASSERT_EQ(inflateDKZ(container, u), static_cast<int>(size)) << size;
        EXPECT_EQ(std::memcmp(u.data, original.data(), size), 0);
    }
}

TEST_F(DKZ, KeyStreamCoversFirst512WordsThenEvery64th) {
    std::vector<uint32_t> words(1200, 0);
    // Deciphering zeros leaves the key stream itself in the words.
    dk::ZipUtils::decodeEncryptedDKZ(words.data(), static_cast<int>(words.size()));
    int changedInHead = 0;
    for (int i = 0; i < 512; ++i) changedInHead += words[i] != 0;
    // The bound is more than 500 rather than all 512, as a key-stream word may be zero by chance.
    EXPECT_GT(changedInHead, 500);
    for (int i = 512; i < 1200; ++i) {
        // Past word 512 only every 64th word is touched: 512, 576, 640 and so on up to 1152 in
        // 1200 words.
        if ((i - 512) % 64 != 0) {
            EXPECT_EQ(words[i], 0u) << i;
        }
    }
    EXPECT_NE(words[512] | words[576] | words[640], 0u);
}

TEST_F(DKZ, HeaderFieldsOutsideTheAcceptedSetFail) {
    const Bytes original = patterned(500);
    struct Case {
        const char* name;
        DKZOptions options;
    };
    // Compression 1 and plain version 3 are refused. An enciphered container also refuses version
    // 1, which a plain one accepts.
    const Case cases[] = {
        {"plain version 3", {'!', 0, 3}},
        {"plain compression 1", {'!', 1, 0}},
        {"enciphered version 1", {'p', 0, 1}},
        {"enciphered compression 1", {'p', 1, 0}},
    };
    for (const Case& c : cases) {
        Unpacked u;
        EXPECT_EQ(inflateDKZ(makeDKZ(original, c.options), u), -1) << c.name;
        EXPECT_EQ(u.data, nullptr) << c.name;
    }
    Bytes unknownKind = makeDKZ(original);
    unknownKind[3] = 'q';
    Unpacked u;
    EXPECT_EQ(inflateDKZ(unknownKind, u), -1);
    EXPECT_EQ(u.data, nullptr);
}

TEST_F(DKZ, PayloadMustMatchTheHeaderLength) {
    const Bytes original = patterned(5000);
    struct Case {
        const char* name;
        int64_t length;
    };
    // Fewer bytes than promised must not come back padded with uninitialised memory.
    const Case cases[] = {
        {"promises more", 5001}, {"promises far more", 4000000}, {"promises less", 4999}, {"promises nothing", 0}};
    for (const Case& c : cases) {
        for (char kind : {'!', 'p'}) {
            Unpacked u;
            // The header length must equal the unpacked size in both directions and for both
            // kinds. Against 5000 real bytes, 4999, 5001 or 0 all give -1 and no buffer.
            EXPECT_EQ(inflateDKZ(makeDKZ(original, {kind, 0, 0, c.length}), u), -1) << c.name << " " << kind;
            EXPECT_EQ(u.data, nullptr);
        }
    }
}

TEST_F(DKZ, TruncatedOrCorruptPayloadFails) {
    const Bytes original = randomBytes(8000, 3);
    Bytes container = makeDKZ(original);
    Unpacked cut;
    // Dropping the last 100 bytes cuts the zlib stream, and a bare header has no stream at all.
    EXPECT_EQ(inflateDKZ(Bytes(container.begin(), container.end() - 100), cut), -1);
    EXPECT_EQ(cut.data, nullptr);
    Unpacked headerOnly;
    EXPECT_EQ(inflateDKZ(Bytes(container.begin(), container.begin() + 16), headerOnly), -1);
    // Byte 40 is 24 bytes into the zlib stream, inside the compressed data of an 8000-byte random
    // payload.
    container[40] ^= 0xFF;
    Unpacked corrupt;
    EXPECT_EQ(inflateDKZ(container, corrupt), -1);
}

TEST_F(DKZ, EmptyPayloadRoundTrips) {
    Unpacked u;
    // Unlike inflateMemory, an empty DKZ payload succeeds with 0 and still hands out a buffer,
    // which Unpacked frees.
    EXPECT_EQ(inflateDKZ(makeDKZ(Bytes{}), u), 0);
    EXPECT_NE(u.data, nullptr);
}

TEST_F(DKZ, KeyChangeDerivesANewKeyStream) {
    const Bytes original = randomBytes(6000, 11);
    const Bytes underFirstKey = makeDKZ(original, {'p'});
    {
        Unpacked u;
        ASSERT_EQ(inflateDKZ(underFirstKey, u), 6000);
    }
    // Changing one part of the key changes the key stream, so the same payload enciphers to
    // different bytes.
    dk::ZipUtils::setDKZKeyPart(2, 0xCAFEBABEu);
    const Bytes underSecondKey = makeDKZ(original, {'p'});
    EXPECT_NE(underFirstKey, underSecondKey);
    {
        Unpacked u;
        ASSERT_EQ(inflateDKZ(underSecondKey, u), 6000);
        EXPECT_EQ(std::memcmp(u.data, original.data(), original.size()), 0);
    }
    {
        // The wrong key deciphers to garbage, which fails to unpack.
        Unpacked u;
        EXPECT_EQ(inflateDKZ(underFirstKey, u), -1);
        EXPECT_EQ(u.data, nullptr);
    }
}

}  // namespace

namespace {

// Big-endian 32-bit at p.
void putLength(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

TEST(ZstdDKZ, RoundTripsPatternedRandomAndLargePayloads) {
    // 5 MiB passes the huge-page advice on its way.
    for (const Bytes& original : {patterned(1), patterned(20000), randomBytes(70000, 3), patterned(5u << 20)}) {
        const Bytes container = dk::ZipUtils::makeZstdDKZ(original.data(), original.size(), 3);
        ASSERT_GT(container.size(), 16u);
        // Each container must carry the plain DKZ magic, with kDKZZstd in the big-endian
        // compression field.
        EXPECT_EQ(std::string(container.begin(), container.begin() + 4), "DKZ!");
        EXPECT_EQ(container[4] << 8 | container[5], dk::kDKZZstd);
        // A plain container is only read: the caller's bytes stay as they were.
        Bytes buffer = container;
        Unpacked u;
        u.length = dk::ZipUtils::inflateDKZBuffer(buffer.data(), buffer.size(), &u.data);
        ASSERT_EQ(u.length, static_cast<ssize_t>(original.size()));
        EXPECT_EQ(buffer, container);
        EXPECT_EQ(std::memcmp(u.data, original.data(), original.size()), 0) << original.size();
    }
}

TEST(ZstdDKZ, RefusesWhatDoesNotHoldExactlyOneFrameOfThePromisedLength) {
    const Bytes original = patterned(40000);
    const Bytes good = dk::ZipUtils::makeZstdDKZ(original.data(), original.size(), 3);
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        Bytes container;
    };
    // Each case changes one thing in a good 40000-byte container: the kind, the promised length,
    // the frame boundaries, the frame data or the version.
    std::vector<Case> cases;
    Bytes enciphered = good;
    enciphered[3] = 'p';
    cases.push_back({"enciphered zstd", enciphered});
    Bytes shorter = good;
    // Lengths one short of and one past the real 40000 both fail, as does one far beyond what the
    // frame could unpack to.
    putLength(&shorter[12], 39999);
    cases.push_back({"promises less than the frame holds", shorter});
    Bytes longer = good;
    putLength(&longer[12], 40001);
    cases.push_back({"promises more than the frame holds", longer});
    Bytes huge = good;
    putLength(&huge[12], 0x7FFFFFFF);
    cases.push_back({"promises more than any frame of that size can hold", huge});
    cases.push_back({"cut short", Bytes(good.begin(), good.end() - 7)});
    Bytes twoFrames = good;
    // Appends a copy of the frame, so the payload holds two complete frames.
    twoFrames.insert(twoFrames.end(), good.begin() + 16, good.end());
    cases.push_back({"a second frame after the first", twoFrames});
    Bytes trailing = good;
    trailing.push_back(0);
    cases.push_back({"a byte after the frame", trailing});
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x5A;
    corrupt[good.size() / 2 + 1] ^= 0xA5;
    cases.push_back({"a damaged frame", corrupt});
    Bytes version3 = good;
    version3[7] = 3;
    cases.push_back({"plain version 3", version3});
    for (const Case& c : cases) {
        Unpacked u;
        EXPECT_EQ(inflateDKZ(c.container, u), -1) << c.name;
        EXPECT_EQ(u.data, nullptr) << c.name;
    }
}

}  // namespace
