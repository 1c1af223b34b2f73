#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dk {

// Header of the engine's compressed container, 16 bytes, multi-byte fields big-endian.
struct DKZHeader {
    uint8_t sig[4];  // "DKZ!" plain, "DKZp" enciphered
    uint16_t compressionType;  // kDKZZlib, or kDKZZstd (plain containers only)
    uint16_t version;  // plain: 0..2, enciphered: 0
    uint32_t reserved;
    uint32_t len;  // unpacked payload length
};
static_assert(sizeof(DKZHeader) == 16, "the container header is 16 bytes");

// Payload codecs of the container. Values 1 to 3 are left unread: older containers may carry them.
constexpr uint16_t kDKZZlib = 0;
// One zstd frame that records its content size (and, when written here, a checksum): decodes at
// memory speed, for large textures.
constexpr uint16_t kDKZZstd = 4;

// In-memory unpacking of zlib/gzip data and of DKZ containers. Returned buffers come from malloc and
// belong to the caller, who frees them with free().
class ZipUtils {
public:
    // Initial output size of inflateMemory.
    static constexpr size_t kDefaultInflateHint = 256 * 1024;
    // No unpacked result may exceed this many bytes: hostile or broken streams fail instead of
    // growing the buffer until memory runs out.
    static constexpr size_t kMaxInflatedSize = 256u * 1024 * 1024;

    // Unpacks a zlib or gzip stream; returns the unpacked length with *out the caller's buffer. 0 (a
    // failure, or a stream whose content is empty) always comes with *out null.
    static ssize_t inflateMemoryWithHint(const uint8_t* in, size_t inLength, uint8_t** out, size_t outLengthHint);
    // The same with an explicit limit on the unpacked size; more output than that fails.
    static ssize_t inflateMemoryWithHint(const uint8_t* in, size_t inLength, uint8_t** out, size_t outLengthHint,
                                         size_t maxOutLength);
    // As inflateMemoryWithHint with the default hint; *out is the caller's, freed with free().
    static ssize_t inflateMemory(const uint8_t* in, size_t inLength, uint8_t** out);

    static bool isGZipBuffer(const uint8_t* buffer, size_t length);
    static bool isDKZBuffer(const uint8_t* buffer, size_t length);

    // Unpacks a DKZ container (deciphered in place first when enciphered). Returns the header's length,
    // or -1 with *out null on failure, also when the payload holds fewer or more bytes than promised.
    // A plain container is only read, never written.
    static int inflateDKZBuffer(uint8_t* buffer, size_t length, uint8_t** out);

    // Deciphers words of an enciphered container in place with the key stream of the current key.
    static void decodeEncryptedDKZ(uint32_t* data, int count);

    // The 128-bit key of enciphered containers, supplied by the application. Changing any part makes
    // the next deciphering derive the key stream again.
    static void setDKZKeyPart(int index, uint32_t value);
    static void setDKZKey(uint32_t part0, uint32_t part1, uint32_t part2, uint32_t part3);

    // A plain container around the payload, packed with zstd at the given level into one frame with
    // its size and checksum; empty on failure.
    // The build's art tools write textures with it.
    static std::vector<uint8_t> makeZstdDKZ(const uint8_t* payload, size_t length, int level);
};

}  // namespace dk
