#include "engine/core/base/ZipUtils.h"

#include <zlib.h>
#include <zstd.h>

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace dk {

namespace {

constexpr size_t kHeaderSize = sizeof(DKZHeader);
// Deflate cannot expand better than 1032:1, so a header promising more than that is a lie.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Nor can zstd beat one run-length block of 128 KiB per 4 bytes.
constexpr uint64_t kMaxZstdRatio = 32768;

constexpr int kKeyStreamWords = 1024;
constexpr int kFullyEnciphered = 512;
constexpr int kEncipherStride = 64;

// Container cipher state: the key and the key stream derived from it. The mutex makes the derivation
// happen once per key even when loader and main thread meet their first container together.
struct CipherState {
    std::mutex mutex;
    uint32_t key[4] = {0, 0, 0, 0};
    uint32_t stream[kKeyStreamWords] = {};
    bool ready = false;
};

CipherState& cipher() {
    static CipherState state;
    return state;
}

// XXTEA (Corrected Block TEA) encryption of n words in place.
void xxteaEncipher(uint32_t* v, int n, const uint32_t key[4]) {
    constexpr uint32_t kDelta = 0x9E3779B9u;
    unsigned rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    auto mx = [&](unsigned p, unsigned e) {
        return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    };
    do {
        sum += kDelta;
        const unsigned e = (sum >> 2) & 3;
        unsigned p;
        for (p = 0; p < static_cast<unsigned>(n - 1); ++p) {
            y = v[p + 1];
            z = v[p] += mx(p, e);
        }
        y = v[0];
        z = v[n - 1] += mx(p, e);
    } while (--rounds);
}

void deriveKeyStream(CipherState& state) {
    std::memset(state.stream, 0, sizeof(state.stream));
    xxteaEncipher(state.stream, kKeyStreamWords, state.key);
    state.ready = true;
}

// XORs the words at bytes (native order, possibly unaligned) with the key stream.
void decipherWords(uint8_t* bytes, int count) {
    CipherState& state = cipher();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.ready) deriveKeyStream(state);
    int streamIndex = 0;
    auto apply = [&](int word) {
        uint32_t value;
        std::memcpy(&value, bytes + static_cast<size_t>(word) * 4, 4);
        value ^= state.stream[streamIndex];
        std::memcpy(bytes + static_cast<size_t>(word) * 4, &value, 4);
        streamIndex = (streamIndex + 1) % kKeyStreamWords;
    };
    int word = 0;
    for (; word < count && word < kFullyEnciphered; ++word) apply(word);
    for (; word < count; word += kEncipherStride) apply(word);
}

// A malloc'ed buffer for an unpacked payload. A large one asks the kernel for huge pages: the payload
// is written once from end to end, and a fault per 4 KiB page costs more than the unpacking itself.
uint8_t* allocateUnpacked(size_t bytes) {
    constexpr size_t kHugePage = 2u * 1024 * 1024;
    auto* buffer = static_cast<uint8_t*>(std::malloc(bytes > 0 ? bytes : 1));
    if (buffer != nullptr && bytes >= 2 * kHugePage) {
        const uintptr_t start = (reinterpret_cast<uintptr_t>(buffer) + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) & ~(kHugePage - 1);
        // Only advice: where huge pages are off or short, the buffer works the same.
        if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    return buffer;
}

uint16_t readBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t readBigEndian32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
        (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

ssize_t ZipUtils::inflateMemoryWithHint(const uint8_t* in, size_t inLength, uint8_t** out, size_t outLengthHint) {
    return inflateMemoryWithHint(in, inLength, out, outLengthHint, kMaxInflatedSize);
}

ssize_t ZipUtils::inflateMemoryWithHint(const uint8_t* in, size_t inLength, uint8_t** out, size_t outLengthHint,
                                        size_t maxOutLength) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr || inLength > UINT32_MAX || outLengthHint == 0 || maxOutLength == 0) return 0;
    size_t bufferSize = outLengthHint < maxOutLength ? outLengthHint : maxOutLength;
    auto* buffer = static_cast<uint8_t*>(std::malloc(bufferSize));
    if (buffer == nullptr) return 0;

    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);
    // 15 + 32: zlib or gzip header, detected automatically.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        std::free(buffer);
        return 0;
    }
    bool ok = false;
    size_t produced = 0;
    for (;;) {
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            produced = bufferSize - stream.avail_out;
            ok = true;
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) break;  // data, dictionary, memory or stream error
        // Inflate stops only when the input is used up or the output is full; with room left, the
        // stream ended before its end marker and no amount of growing would finish it.
        if (stream.avail_out != 0) break;
        if (bufferSize >= maxOutLength) break;
        const size_t newSize = bufferSize > maxOutLength / 2 ? maxOutLength : bufferSize * 2;
        auto* grown = static_cast<uint8_t*>(std::realloc(buffer, newSize));
        if (grown == nullptr) break;
        buffer = grown;
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(newSize - bufferSize);
        bufferSize = newSize;
    }
    inflateEnd(&stream);
    // A well-formed stream may hold nothing: that answer is 0 too, and 0 never hands out a buffer.
    if (!ok || produced == 0) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    return static_cast<ssize_t>(produced);
}

ssize_t ZipUtils::inflateMemory(const uint8_t* in, size_t inLength, uint8_t** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

bool ZipUtils::isGZipBuffer(const uint8_t* buffer, size_t length) {
    return buffer != nullptr && length >= 2 && buffer[0] == 0x1F && buffer[1] == 0x8B;
}

bool ZipUtils::isDKZBuffer(const uint8_t* buffer, size_t length) {
    return buffer != nullptr && length >= kHeaderSize && buffer[0] == 'D' && buffer[1] == 'K' && buffer[2] == 'Z' &&
        (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateDKZBuffer(uint8_t* buffer, size_t length, uint8_t** out) {
    if (out == nullptr) return -1;
    *out = nullptr;
    if (!isDKZBuffer(buffer, length)) return -1;
    const uint16_t compression = readBigEndian16(buffer + 4);
    const uint16_t version = readBigEndian16(buffer + 6);
    const bool plain = buffer[3] == '!';
    if (compression != kDKZZlib && !(plain && compression == kDKZZstd)) return -1;
    if ((length - 12) / 4 > static_cast<size_t>(INT32_MAX)) return -1;
    if (plain) {
        if (version > 2) return -1;
    } else {
        if (version != 0) return -1;
        decipherWords(buffer + 12, static_cast<int>((length - 12) / 4));
    }
    const uint32_t promised = readBigEndian32(buffer + 12);
    const uint8_t* payload = buffer + kHeaderSize;
    const size_t payloadLength = length - kHeaderSize;
    const uint64_t maxRatio = compression == kDKZZstd ? kMaxZstdRatio : kMaxDeflateRatio;
    if (promised > kMaxInflatedSize || promised > payloadLength * maxRatio || promised > INT32_MAX) return -1;
    if (compression == kDKZZstd) {
        // One frame covering the whole payload and announcing exactly the promised size.
        if (ZSTD_getFrameContentSize(payload, payloadLength) != promised) return -1;
        const size_t frameLength = ZSTD_findFrameCompressedSize(payload, payloadLength);
        if (ZSTD_isError(frameLength) || frameLength != payloadLength) return -1;
    }
    // Not cleared: every byte is written below, or the buffer is dropped.
    uint8_t* unpacked = allocateUnpacked(promised);
    if (unpacked == nullptr) return -1;
    bool ok = false;
    if (compression == kDKZZstd) {
        const size_t n = ZSTD_decompress(unpacked, promised, payload, payloadLength);
        ok = !ZSTD_isError(n) && n == promised;
    } else {
        uLongf unpackedLength = promised;
        const int status = uncompress(unpacked, &unpackedLength, payload, static_cast<uLong>(payloadLength));
        // A payload shorter than promised would hand out uninitialised bytes as image data.
        ok = status == Z_OK && unpackedLength == promised;
    }
    if (!ok) {
        std::free(unpacked);
        return -1;
    }
    *out = unpacked;
    return static_cast<int>(promised);
}

std::vector<uint8_t> ZipUtils::makeZstdDKZ(const uint8_t* payload, size_t length, int level) {
    if ((payload == nullptr && length > 0) || length > kMaxInflatedSize) return {};
    std::vector<uint8_t> container(kHeaderSize + ZSTD_compressBound(length));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    if (context == nullptr) return {};
    // The frame records its size and a checksum, so a damaged file is refused instead of drawn.
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    const size_t packed =
        ZSTD_compress2(context, container.data() + kHeaderSize, container.size() - kHeaderSize, payload, length);
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(packed)) return {};
    container.resize(kHeaderSize + packed);
    const uint8_t header[kHeaderSize] = {'D',
                                         'K',
                                         'Z',
                                         '!',
                                         static_cast<uint8_t>(kDKZZstd >> 8),
                                         static_cast<uint8_t>(kDKZZstd & 0xFF),
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         0,
                                         static_cast<uint8_t>(length >> 24),
                                         static_cast<uint8_t>(length >> 16),
                                         static_cast<uint8_t>(length >> 8),
                                         static_cast<uint8_t>(length)};
    std::memcpy(container.data(), header, kHeaderSize);
    return container;
}

void ZipUtils::decodeEncryptedDKZ(uint32_t* data, int count) {
    if (data == nullptr || count <= 0) return;
    decipherWords(reinterpret_cast<uint8_t*>(data), count);
}

void ZipUtils::setDKZKeyPart(int index, uint32_t value) {
    if (index < 0 || index > 3) return;
    CipherState& state = cipher();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.key[index] != value) {
        state.key[index] = value;
        state.ready = false;
    }
}

void ZipUtils::setDKZKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3) {
    setDKZKeyPart(0, part0);
    setDKZKeyPart(1, part1);
    setDKZKeyPart(2, part2);
    setDKZKeyPart(3, part3);
}

}  // namespace dk
