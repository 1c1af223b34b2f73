/*
 * Decodes image files held in memory into the Image's pixel buffer and mipmap table.
 * initWithImageData first unwraps a DKZ or gzip container, then decode() picks a reader from the
 * leading bytes through detectFormat. Each reader checks the declared size with sizeAllowed before
 * allocating, then fills _data, _dataLen, _width, _height, _renderFormat and, for textures,
 * _mipmaps. Block-compressed PVR, DDS and KTX data is kept as it is when deviceCaps() reports that
 * the GPU samples the format; otherwise it is decoded in software, into per-level buffers (PVR) or
 * one RGBA buffer (DDS, KTX). libpng and libjpeg report errors by longjmp back into their reader,
 * and every successful load adds its byte count to a process-wide counter.
 */
#include "engine/renderer/images/Image.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/base/Data.h"
#include "engine/core/base/JpegScanWork.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/core/base/ZipUtils.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/images/ATITCDecoder.h"
#include "engine/renderer/images/ETC1Decoder.h"
#include "engine/renderer/images/PVRTCDecoder.h"
#include "engine/renderer/images/S3TCDecoder.h"
#include "engine/renderer/images/TGALoader.h"

namespace dk {

namespace {

// The largest side any reader decodes, whatever the GPU: a header may claim any size, and the pixels
// are allocated before they are read.
constexpr int64_t kLargestDecodedSide = 16384;

// What the GPU can take, as the configuration describes it (Texture2D asks the same): before a GL
// view has described the GPU nothing compressed is supported, nor are non-power-of-two PVR images,
// and only the decoding bound limits sizes.
struct DeviceCaps {
    bool pvrtc = false;
    bool etc = false;
    bool s3tc = false;
    bool atitc = false;
    bool bgra8888 = false;
    bool npot = false;
    // Stays 0 when there is no Configuration; sizeAllowed then falls back to kLargestDecodedSide
    // alone.
    int64_t maxTextureSize = 0;
};

// Built fresh on every call from the Configuration singleton, so a capability can change between
// two calls; with no instance every field keeps its false or 0 default.
DeviceCaps deviceCaps() {
    DeviceCaps caps;
    if (const Configuration* configuration = Configuration::getInstance()) {
        caps.pvrtc = configuration->supportsPVRTC();
        caps.etc = configuration->supportsETC();
        caps.s3tc = configuration->supportsS3TC();
        caps.atitc = configuration->supportsATITC();
        caps.bgra8888 = configuration->supportsBGRA8888();
        caps.npot = configuration->supportsNPOT();
        caps.maxTextureSize = configuration->getMaxTextureSize();
    }
    return caps;
}

// Whether a picture of the size its header declares may be decoded: asked before anything the size of
// the picture is allocated. A picture over a bound is refused with a line naming its size and the bound.
bool sizeAllowed(int64_t width, int64_t height, const char* format) {
    // A zero or negative side is refused silently, with no log line.
    if (width <= 0 || height <= 0) return false;
    const int64_t gpuLimit = deviceCaps().maxTextureSize;
    // The GPU limit counts only when it is positive and below the decoding bound: a reported 8192
    // gives 8192, while a reported 0 or 32768 gives 16384.
    const int64_t limit = gpuLimit > 0 && gpuLimit < kLargestDecodedSide ? gpuLimit : kLargestDecodedSide;
    if (width > limit || height > limit) {
        log("image: the %s declares %lld x %lld pixels, over the largest side of %lld; refused", format,
            static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(limit));
        return false;
    }
    // Both sides are at most 16384 by now, so the int64 product cannot overflow before it is
    // compared with PIXELS_MAX.
    if (width * height > Image::PIXELS_MAX) {
        log("image: the %s declares %lld x %lld pixels, over the budget of %lld pixels; refused", format,
            static_cast<long long>(width), static_cast<long long>(height), static_cast<long long>(Image::PIXELS_MAX));
        return false;
    }
    return true;
}

// Set through setPVRAlphaPremultiplied and copied into each PVR v2 image, since that reader takes
// no premultiplied flag from the file; one value is shared by every Image.
bool s_pvrHaveAlphaPremultiplied = false;
// Running total of _dataLen over every successful initWithImageData, on any thread; relaxed
// ordering suffices because it is only a counter read by getDecodedBytesTotal.
std::atomic<uint64_t> s_decodedBytes{0};
// RGBA PNG images are premultiplied after decoding; nothing turns this off.
constexpr bool kPngPremultiply = true;

// Assembles four bytes, least significant first: the bytes 01 02 00 00 give 0x201, which is 513.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
}

// The low word comes from p and the high word from p + 4.
uint64_t readLE64(const unsigned char* p) {
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// v & (v - 1) clears the lowest set bit, so the result is zero only when exactly one bit is set:
// 64 & 63 is 0, but 96 & 95 is 64.
bool isPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Looks up bits per pixel in the shared format table; a format missing from the table gives 0.
int bitsPerPixelOf(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    const auto it = table.find(format);
    return it == table.end() ? 0 : it->second.bpp;
}

bool inFormatTable(PixelFormat format) { return getPixelFormatInfoMap().count(format) != 0; }

// Formats read from PVR files become what the device can sample.
PixelFormat devicePixelFormat(PixelFormat format) {
    // Without the matching GPU support, PVRTC falls back to RGBA8888 and ETC to RGB888, which are
    // what the software decoders below write (four and three bytes a pixel). Every other format
    // passes through unchanged.
    switch (format) {
        case PixelFormat::PVRTC2:
        case PixelFormat::PVRTC2A:
        case PixelFormat::PVRTC4:
        case PixelFormat::PVRTC4A:
            return deviceCaps().pvrtc ? format : PixelFormat::RGBA8888;
        case PixelFormat::ETC:
            return deviceCaps().etc ? format : PixelFormat::RGB888;
        default:
            return format;
    }
}

// PVR version 2 format codes.
enum : uint32_t {
    // These values are matched against the low byte of the PVR v2 header word at offset 16.
    kPVR2_RGBA4444 = 0x10,
    kPVR2_RGBA5551 = 0x11,
    kPVR2_RGBA8888 = 0x12,
    kPVR2_RGB565 = 0x13,
    kPVR2_RGB888 = 0x15,
    kPVR2_I8 = 0x16,
    kPVR2_AI88 = 0x17,
    kPVR2_PVRTC2A = 0x18,
    kPVR2_PVRTC4A = 0x19,
    kPVR2_BGRA8888 = 0x1A,
    kPVR2_A8 = 0x1B,
};

// Reports the PixelFormat through out. For any other code, out is left untouched and false makes
// the v2 reader refuse the file.
bool pvr2Format(uint32_t code, PixelFormat& out) {
    switch (code) {
        case kPVR2_RGBA4444:
            out = PixelFormat::RGBA4444;
            return true;
        case kPVR2_RGBA5551:
            out = PixelFormat::RGB5A1;
            return true;
        case kPVR2_RGBA8888:
            out = PixelFormat::RGBA8888;
            return true;
        case kPVR2_RGB565:
            out = PixelFormat::RGB565;
            return true;
        case kPVR2_RGB888:
            out = PixelFormat::RGB888;
            return true;
        case kPVR2_I8:
            out = PixelFormat::I8;
            return true;
        case kPVR2_AI88:
            out = PixelFormat::AI88;
            return true;
        case kPVR2_PVRTC2A:
            out = PixelFormat::PVRTC2A;
            return true;
        case kPVR2_PVRTC4A:
            out = PixelFormat::PVRTC4A;
            return true;
        case kPVR2_BGRA8888:
            out = PixelFormat::BGRA8888;
            return true;
        case kPVR2_A8:
            out = PixelFormat::A8;
            return true;
        default:
            return false;
    }
}

// PVR version 3 codes of uncompressed formats: channel letters from the low byte, then channel bits.
constexpr uint64_t pvr3Code(const char* letters, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
    // Example: pvr3Code("rgb", 5, 6, 5) puts the letters in bytes 0-2, leaves byte 3 zero, and
    // puts 5, 6, 5 in bytes 4-6. The loop stops at the terminator, so shorter names leave the
    // upper letter bytes zero.
    uint64_t code = 0;
    for (int i = 0; i < 4 && letters[i] != '\0'; ++i)
        code |= static_cast<uint64_t>(static_cast<uint8_t>(letters[i])) << (8 * i);
    return code | (static_cast<uint64_t>(b0) << 32) | (static_cast<uint64_t>(b1) << 40) |
        (static_cast<uint64_t>(b2) << 48) | (static_cast<uint64_t>(b3) << 56);
}

// The compressed formats are small plain numbers; the letter codes always have a lowercase letter
// in their low byte, so the two kinds cannot collide.
constexpr uint64_t kPVR3_PVRTC2 = 0;
constexpr uint64_t kPVR3_PVRTC2A = 1;
constexpr uint64_t kPVR3_PVRTC4 = 2;
constexpr uint64_t kPVR3_PVRTC4A = 3;
constexpr uint64_t kPVR3_ETC1 = 6;
constexpr uint64_t kPVR3_DXT1 = 7;
constexpr uint64_t kPVR3_DXT3 = 9;
constexpr uint64_t kPVR3_DXT5 = 11;
constexpr uint64_t kPVR3_BGRA8888 = pvr3Code("bgra", 8, 8, 8, 8);
constexpr uint64_t kPVR3_RGBA8888 = pvr3Code("rgba", 8, 8, 8, 8);
constexpr uint64_t kPVR3_RGBA4444 = pvr3Code("rgba", 4, 4, 4, 4);
constexpr uint64_t kPVR3_RGBA5551 = pvr3Code("rgba", 5, 5, 5, 1);
constexpr uint64_t kPVR3_RGB565 = pvr3Code("rgb", 5, 6, 5);
constexpr uint64_t kPVR3_RGB888 = pvr3Code("rgb", 8, 8, 8);
constexpr uint64_t kPVR3_A8 = pvr3Code("a", 8);
constexpr uint64_t kPVR3_L8 = pvr3Code("l", 8);
constexpr uint64_t kPVR3_LA88 = pvr3Code("la", 8, 8);

// Sets out and returns true for the codes it knows. L8 and LA88 map to the engine's I8 and AI88.
bool pvr3Format(uint64_t code, PixelFormat& out) {
    switch (code) {
        case kPVR3_PVRTC2:
            out = PixelFormat::PVRTC2;
            return true;
        case kPVR3_PVRTC2A:
            out = PixelFormat::PVRTC2A;
            return true;
        case kPVR3_PVRTC4:
            out = PixelFormat::PVRTC4;
            return true;
        case kPVR3_PVRTC4A:
            out = PixelFormat::PVRTC4A;
            return true;
        case kPVR3_ETC1:
            out = PixelFormat::ETC;
            return true;
        case kPVR3_BGRA8888:
            out = PixelFormat::BGRA8888;
            return true;
        case kPVR3_RGBA8888:
            out = PixelFormat::RGBA8888;
            return true;
        case kPVR3_RGBA4444:
            out = PixelFormat::RGBA4444;
            return true;
        case kPVR3_RGBA5551:
            out = PixelFormat::RGB5A1;
            return true;
        case kPVR3_RGB565:
            out = PixelFormat::RGB565;
            return true;
        case kPVR3_RGB888:
            out = PixelFormat::RGB888;
            return true;
        case kPVR3_A8:
            out = PixelFormat::A8;
            return true;
        case kPVR3_L8:
            out = PixelFormat::I8;
            return true;
        case kPVR3_LA88:
            out = PixelFormat::AI88;
            return true;
        default:
            return false;
    }
}

// Run before pvr3Format to decide which codes this device takes. BGRA8888 needs BGRA support, the
// DXT codes need S3TC support, and any code not listed is refused.
bool pvr3Accepted(uint64_t code) {
    switch (code) {
        case kPVR3_PVRTC2:
        case kPVR3_PVRTC2A:
        case kPVR3_PVRTC4:
        case kPVR3_PVRTC4A:
        case kPVR3_ETC1:
        case kPVR3_RGBA8888:
        case kPVR3_RGBA4444:
        case kPVR3_RGBA5551:
        case kPVR3_RGB565:
        case kPVR3_RGB888:
        case kPVR3_A8:
        case kPVR3_L8:
        case kPVR3_LA88:
            return true;
        case kPVR3_DXT1:
        case kPVR3_DXT3:
        case kPVR3_DXT5:
            return deviceCaps().s3tc;
        case kPVR3_BGRA8888:
            return deviceCaps().bgra8888;
        default:
            return false;
    }
}

// Levels decoded in software get buffers of their own; this lets them go if the reader refuses.
struct SoftwareLevels {
    // These are references to the Image's own arrays, so the clean-up acts on the live members and
    // not on copies.
    std::unique_ptr<unsigned char[]> (&buffers)[Image::MIPMAP_MAX];
    MipmapInfo (&levels)[Image::MIPMAP_MAX];
    // How many leading levels have a buffer. The reader raises it right after each allocation, so
    // a refusal midway frees exactly those levels.
    int count = 0;
    // Set once every level has decoded; the destructor then leaves the buffers to the Image.
    bool keep = false;
    // Runs on every return from the reader, early ones included. It resets both the buffer and its
    // MipmapInfo, so no mipmap entry is left pointing at freed memory.
    ~SoftwareLevels() {
        if (keep) return;
        for (int i = 0; i < count; ++i) {
            buffers[i].reset();
            levels[i] = MipmapInfo();
        }
    }
};

// --- PNG ---

struct PngSource {
    // The whole file is in memory; offset advances with each read and never passes size.
    const unsigned char* data;
    size_t size;
    size_t offset;
    // Stays zero until the payload has been allocated, so pngRowsComplete cannot stop reads while
    // the header is still being parsed.
    png_uint_32 height;
    // Chooses how completion is judged: by pass for interlaced files, by row otherwise.
    bool interlaced;
    // Tells the setjmp handler that its longjmp was the deliberate stop after the last row, so the
    // picture is kept.
    bool rowsComplete;
};

// Once the last row is in, libpng goes on inflating the rest of the compressed stream to its end,
// which may be gigabytes of padding behind a small file: the first read it asks for then stops it,
// and the decoder keeps the rows it has.
bool pngRowsComplete(png_structp png, const PngSource& source) {
    // A height of 0 means rows are not being read yet.
    if (source.height == 0) return false;
    // An interlaced file is done once the pass number reaches 7, past its seven passes. A plain
    // file is done once the row counter reaches height, for example 100 on a 100-row image.
    return source.interlaced ? png_get_current_pass_number(png) >= 7 : png_get_current_row_number(png) >= source.height;
}

// Read callback installed with png_set_read_fn. png_error unwinds through pngError and never
// returns, so the copy below runs only for reads that lie in range.
void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (pngRowsComplete(png, *source)) {
        source->rowsComplete = true;
        png_error(png, "every row read");
    }
    // Written as a subtraction so a huge length cannot overflow offset + length; offset <= size
    // holds at this point.
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

// libpng's errors unwind to the decoder; nothing is printed.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped and decoding continues.
void pngWarning(png_structp, png_const_charp) {}

// --- JPEG ---

struct JpegErrorManager {
    // pub must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
    // pointer back to the whole manager.
    jpeg_error_mgr pub;
    // The target of every longjmp back into initWithJpgData.
    jmp_buf jump;
    // Set by jpegEmitMessage when data ends early; it is checked after jpeg_start_decompress and
    // again after the scanline loop.
    bool truncated;
};

// libjpeg's own memory: a progressive or multi-scan file keeps every coefficient until its last scan,
// two bytes a sample. Three samples a pixel (the most of the colour spaces decoded here) at the pixel
// budget fit, with room for the library's tables. No file the size check lets through comes near it
// (under seven bytes a pixel, blocks' padding included): a second line, should the library ever want
// more for a picture it is handed.
constexpr long kJpegMemoryMax = static_cast<long>(Image::PIXELS_MAX) * 8;

// The most scans a JPEG may have. Encoders' progressions use at most a few dozen (libjpeg's own: 10
// for colour, 6 for grey), and every scan costs its set-up however small the picture: a file of
// thousands of tiny scans takes seconds to read. What the scans of a large picture cost is bounded by
// their work (JpegScanWork).
constexpr int kJpegScansMax = 100;

// err points at the manager's first member, so the cast reaches jump. The function is noreturn
// because longjmp never comes back into libjpeg.
[[noreturn]] void jpegRefuse(j_common_ptr info) { longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1); }

// libjpeg's progress monitor, with what it counts.
struct JpegProgress {
    // pub comes first so that info->progress can be cast back to JpegProgress.
    jpeg_progress_mgr pub;
    // Judges each scan's cost against a budget built from PIXELS_MAX in initWithJpgData.
    JpegScanWork work;
};

// Called while the scans are read; the scan number counts the one being started.
void jpegProgress(j_common_ptr info) {
    // Only a decompressor has a scan number to check.
    if (!info->is_decompressor) return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    // With a limit of 100 the first refused scan is number 101. The check runs as each scan
    // starts, before it is decoded.
    if (decompress->input_scan_number > kJpegScansMax) {
        log("image: the JPEG has more than %d scans; refused", kJpegScansMax);
        jpegRefuse(info);
    }
    // admit judges the scan about to start; a refusal unwinds at once, so that scan is never
    // decoded.
    if (!reinterpret_cast<JpegProgress*>(info->progress)->work.admit(*decompress)) {
        log("image: the JPEG's scans code more than %lld samples a pixel of the largest picture; refused",
            static_cast<long long>(JpegScanWork::SAMPLES_PER_PIXEL));
        jpegRefuse(info);
    }
}

// Replaces libjpeg's fatal-error exit. Memory-limit failures get a log line naming the picture
// size, and then every fatal error unwinds to the setjmp in initWithJpgData.
void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    const int code = info->err->msg_code;
    if ((code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) && info->is_decompressor) {
        const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
        log("image: the JPEG's %u x %u pixels need more than libjpeg's %ld bytes; refused", decompress->image_width,
            decompress->image_height, kJpegMemoryMax);
    }
    longjmp(manager->jump, 1);
}

// libjpeg pads data that ends early and only warns; a cut-off file must not pass as a whole image.
// A scan that refines what no earlier scan left to refine (a bogus progression) only warns too, and
// repeating one is how a small file makes the reader walk the picture thousands of times: refused.
void jpegEmitMessage(j_common_ptr info, int level) {
    // In libjpeg's convention a negative level is a warning; non-negative levels are trace
    // messages and are ignored here.
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->truncated = true;
    if (level < 0 && info->err->msg_code == JWRN_BOGUS_PROGRESSION) {
        log("image: the JPEG's scans refine what no earlier scan sent; refused");
        jpegRefuse(info);
    }
    // Keeps libjpeg's warning count, as its own emitter would.
    if (level < 0) info->err->num_warnings++;
}

// Silences libjpeg's printing; the callbacks above log their refusals themselves.
void jpegOutputMessage(j_common_ptr) {}

// Where one level of 4x4 blocks sits in a compressed stream.
struct BlockLevel {
    // Offsets count from the start of the block data, not from the file.
    size_t encodedOffset, encodedSize;
    // The level's size in pixels, never less than 1.
    int width, height;
};

// Lays out up to mipmapCount levels of 4x4 blocks, each side halving per level, inside blocksLength
// bytes; levelGap bytes follow every level (a KTX stream keeps the next level's size word there).
// Returns how many levels fit, or -1 when a level would run past the data. end is the offset past
// the last level and its gap; decodedTotal the RGBA bytes all levels decode to.
int layoutBlockLevels(uint32_t width, uint32_t height, uint32_t mipmapCount, size_t blockSize, size_t blocksLength,
                      size_t levelGap, BlockLevel (&levels)[Image::MIPMAP_MAX], size_t& end, size_t& decodedTotal) {
    // mipmapCount must not exceed MIPMAP_MAX or the writes overrun levels; both callers check this
    // first.
    int count = 0;
    size_t encodedOffset = 0;
    decodedTotal = 0;
    uint32_t w = width, h = height;
    // Stops after mipmapCount levels, or once both sides have halved to 0. For example, 8 x 2
    // gives 8x2, 4x1, 2x1 (the 0 height clamped to 1) and 1x1, then stops.
    while (count < static_cast<int>(mipmapCount) && (w != 0 || h != 0)) {
        const int lw = w == 0 ? 1 : static_cast<int>(w);
        const int lh = h == 0 ? 1 : static_cast<int>(h);
        // Blocks cover 4 x 4 pixels, rounded up: a 5 x 3 level needs 2 x 1 blocks, which is 16
        // bytes at 8 bytes a block.
        const size_t encodedSize = static_cast<size_t>((lw + 3) / 4) * ((lh + 3) / 4) * blockSize;
        // The first test guards the subtraction, because after a gap the offset can already lie
        // past blocksLength.
        if (encodedOffset > blocksLength || encodedSize > blocksLength - encodedOffset) return -1;
        levels[count++] = {encodedOffset, encodedSize, lw, lh};
        // The gap follows the last level as well, so end may point past blocksLength; the KTX
        // reader clamps for this.
        encodedOffset += encodedSize + levelGap;
        // Software decoding writes 4 bytes a pixel for every level, including 1-pixel levels.
        decodedTotal += static_cast<size_t>(lw) * lh * 4;
        w >>= 1;
        h >>= 1;
    }
    end = encodedOffset;
    return count;
}

using BlockDecoder = bool (*)(const uint8_t* src, size_t srcLength, uint8_t* dst, int width, int height, int variant);

// Fills data and mipmaps from laid-out levels: the first `used` bytes of blocks as they are when the GPU
// reads the format, else every level decoded to RGBA. False when memory runs out.
bool storeBlockLevels(const unsigned char* blocks, size_t used, const BlockLevel (&levels)[Image::MIPMAP_MAX],
                      int count, size_t decodedTotal, bool hardware, BlockDecoder decode, int variant,
                      MallocPtr<unsigned char>& data, int64_t& dataLen, MipmapInfo (&mipmaps)[Image::MIPMAP_MAX]) {
    // The hardware path copies the blocks verbatim, so the layout's level offsets stay valid
    // inside the copy.
    if (hardware) {
        data.reset(static_cast<unsigned char*>(std::malloc(used)));
        if (data == nullptr) return false;
        std::memcpy(data.get(), blocks, used);
        dataLen = static_cast<int64_t>(used);
        for (int i = 0; i < count; ++i) {
            mipmaps[i] = {data.get() + levels[i].encodedOffset, static_cast<int>(levels[i].encodedSize)};
        }
        return true;
    }
    // calloc zeroes the output, so any pixels a decoder leaves unwritten read as zero.
    data.reset(static_cast<unsigned char*>(std::calloc(decodedTotal, 1)));
    if (data == nullptr) return false;
    dataLen = static_cast<int64_t>(decodedTotal);
    size_t decodedOffset = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char* out = data.get() + decodedOffset;
        // Decoded levels are packed back to back in order, each one width * height * 4 bytes.
        decode(blocks + levels[i].encodedOffset, levels[i].encodedSize, out, levels[i].width, levels[i].height,
               variant);
        const size_t size = static_cast<size_t>(levels[i].width) * levels[i].height * 4;
        mipmaps[i] = {out, static_cast<int>(size)};
        decodedOffset += size;
    }
    return true;
}

}  // namespace

Image::Image() = default;

// Releases the buffers the image owns, together with whatever its mipmap entries point into.
Image::~Image() { releaseData(); }

// Replaces any previous payload. _data is null when malloc fails, and every caller checks _data
// for that.
unsigned char* Image::allocatePayload(size_t bytes) {
    _payload.reset(static_cast<unsigned char*>(std::malloc(bytes)));
    _data = _payload.get();
    return _data;
}

// Per-level buffers exist only after a software decode (_unpacked); in every other case _payload
// holds the pixels. Afterwards _data and _dataLen describe an empty image.
void Image::releaseData() {
    if (_unpacked) {
        for (int i = 0; i < MIPMAP_MAX; ++i) {
            _levelBuffers[i].reset();
            _mipmaps[i] = MipmapInfo();
        }
    }
    _payload.reset();
    _data = nullptr;
    _dataLen = 0;
    _unpacked = false;
}

// Reports the render format's size, which can differ from the file's, for example RGBA8888 for
// software-decoded PVRTC.
int Image::getBitsPerPixel() const { return bitsPerPixelOf(_renderFormat); }

// Applies to every PVR v2 image decoded afterwards, in any Image.
void Image::setPVRAlphaPremultiplied(bool premultiplied) { s_pvrHaveAlphaPremultiplied = premultiplied; }

// FileUtils resolves relative paths first; without a FileUtils instance the load fails.
bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) return false;
    return initWithFullPath(files->resolveFullPath(path));
}

bool Image::initWithFullPath(const std::string& fullPath) {
    // The path is recorded even when loading then fails.
    _filePath = fullPath;
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || fullPath.empty()) return false;
    const Data bytes = files->getDataFromFile(fullPath);
    if (bytes.isNull()) return false;
    return initWithImageData(bytes.getBytes(), bytes.getSize());
}

// The tests run in order and the first match wins; each one requires enough bytes for its
// signature, for example 52 for PVR before offset 44 is read.
Image::Format Image::detectFormat(const unsigned char* data, int64_t dataLen) {
    static const unsigned char kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || dataLen < 1) return Format::UNRECOGNIZED;
    if (dataLen >= 9 && std::memcmp(data, kPngSignature, 8) == 0) return Format::PNG;
    if (dataLen >= 5 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    if (dataLen >= 5 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) {
        return Format::TIFF;
    }
    if (dataLen >= 13 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    // Covers both PVR versions: v2 carries its tag at offset 44, v3 at the start.
    if (dataLen >= 52 && (std::memcmp(data + 44, "PVR!", 4) == 0 || std::memcmp(data, "PVR\x03", 4) == 0)) {
        return Format::PVR;
    }
    if (dataLen >= 16 && isValidPKMHeader(data)) return Format::ETC;
    if (dataLen >= 3 && std::memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    // Files with these letters at offsets 1-3 are routed to the ATC reader, which refuses other
    // internal formats.
    if (dataLen >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNRECOGNIZED;
}

bool Image::initWithImageData(const unsigned char* data, int64_t dataLen) {
    if (data == nullptr || dataLen < 1) return false;
    const size_t length = static_cast<size_t>(dataLen);
    MallocPtr<unsigned char> unpacked;
    size_t unpackedLength = 0;
    // A DKZ or gzip wrapper is unwrapped into a malloc'd buffer owned by unpacked; an unwrap that
    // yields zero bytes fails the whole load.
    if (ZipUtils::isDKZBuffer(data, length)) {
        unsigned char* out = nullptr;
        int n = -1;
        if (data[3] == 'p') {
            // Enciphered containers are deciphered in place: work on a copy, the bytes stay the caller's.
            std::vector<unsigned char> copy(data, data + length);
            n = ZipUtils::inflateDKZBuffer(copy.data(), copy.size(), &out);
        } else {
            // A plain container is only read.
            n = ZipUtils::inflateDKZBuffer(const_cast<unsigned char*>(data), length, &out);
        }
        unpacked.reset(out);
        if (n <= 0 || unpacked == nullptr) return false;
        unpackedLength = static_cast<size_t>(n);
    } else if (ZipUtils::isGZipBuffer(data, length)) {
        unsigned char* out = nullptr;
        const ssize_t n = ZipUtils::inflateMemory(data, length, &out);
        unpacked.reset(out);
        if (n <= 0 || unpacked == nullptr) return false;
        unpackedLength = static_cast<size_t>(n);
    }
    const unsigned char* bytes = unpacked != nullptr ? unpacked.get() : data;
    const size_t bytesLength = unpacked != nullptr ? unpackedLength : length;
    // An uncompressed texture inside the container keeps the unpacked buffer instead of a copy of it.
    _unpackedInput = std::move(unpacked);
    const bool ok = decode(bytes, bytesLength);
    _unpackedInput.reset();
    // Only the final _dataLen is counted, for example 4096 for a 32 x 32 RGBA8888 picture; max
    // keeps a negative value from being added.
    if (ok) s_decodedBytes.fetch_add(static_cast<uint64_t>(std::max<int64_t>(_dataLen, 0)), std::memory_order_relaxed);
    return ok;
}

namespace {

// The members of a PVR v3 header that the decoder and the header reader both take from its first 52
// bytes; false when the bytes do not start a PVR v3 file.
struct Pvr3Header {
    uint32_t flags = 0;
    uint64_t formatCode = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t mipmapCount = 0;
    uint32_t metadataLength = 0;
};

// The caller must supply at least 52 bytes. Only the magic is checked here; every other field is
// taken as written.
bool readPvr3Header(const unsigned char* header, Pvr3Header& out) {
    if (std::memcmp(header, "PVR\x03", 4) != 0) return false;
    out.flags = readLE32(header + 4);
    out.formatCode = readLE64(header + 8);
    out.height = readLE32(header + 24);
    out.width = readLE32(header + 28);
    out.mipmapCount = readLE32(header + 44);
    out.metadataLength = readLE32(header + 48);
    return true;
}

}  // namespace

// Reports a PVR v3 texture's size and format without decoding it, from a plain file or a zstd DKZ
// container. Only uncompressed single-level formats the device samples unchanged qualify.
bool Image::readTextureHeader(const unsigned char* data, size_t dataLen, TextureHeader& out) {
    constexpr size_t kHeaderSize = 52;
    constexpr size_t kContainerHeader = 16;
    unsigned char header[kHeaderSize];
    size_t total = 0;  // the PVR file's length
    if (data == nullptr) return false;
    if (ZipUtils::isDKZBuffer(data, dataLen)) {
        // The compression id is stored big-endian at bytes 4-5.
        const uint16_t compression = static_cast<uint16_t>((data[4] << 8) | data[5]);
        if (data[3] != '!' || compression != kDKZZstd) return false;
        // The container's declared unpacked length, big-endian at bytes 12-15; the header,
        // metadata and pixels must fit within it below.
        total = (static_cast<size_t>(data[12]) << 24) | (static_cast<size_t>(data[13]) << 16) |
            (static_cast<size_t>(data[14]) << 8) | static_cast<size_t>(data[15]);
        // Only the first bytes of the frame are unpacked.
        ZSTD_DStream* stream = ZSTD_createDStream();
        if (stream == nullptr) return false;
        ZSTD_inBuffer in{data + kContainerHeader, dataLen - kContainerHeader, 0};
        ZSTD_outBuffer headerOut{header, kHeaderSize, 0};
        bool ok = !ZSTD_isError(ZSTD_initDStream(stream));
        // Loops until 52 bytes are out. Each pass must consume input or produce output, otherwise
        // the stream is stuck and the read fails.
        while (ok && headerOut.pos < kHeaderSize) {
            const size_t before = in.pos + headerOut.pos;
            const size_t status = ZSTD_decompressStream(stream, &headerOut, &in);
            if (ZSTD_isError(status) || in.pos + headerOut.pos == before) ok = false;
            if (status == 0 && headerOut.pos < kHeaderSize) ok = false;  // the frame ended early
        }
        ZSTD_freeDStream(stream);
        if (!ok || headerOut.pos < kHeaderSize) return false;
    } else {
        if (dataLen < kHeaderSize) return false;
        std::memcpy(header, data, kHeaderSize);
        total = dataLen;
    }
    Pvr3Header pvr;
    if (!readPvr3Header(header, pvr)) return false;
    const uint32_t flags = pvr.flags;
    const uint64_t formatCode = pvr.formatCode;
    const uint32_t height = pvr.height;
    const uint32_t width = pvr.width;
    const uint32_t mipmapCount = pvr.mipmapCount;
    // Widened to 64 bits so that the sum below cannot wrap.
    const uint64_t metadataLength = pvr.metadataLength;
    PixelFormat format;
    if (!pvr3Accepted(formatCode) || !pvr3Format(formatCode, format)) return false;
    const auto& table = getPixelFormatInfoMap();
    const auto info = table.find(format);
    // Block formats may be decoded in software into another format: only plain pixels are announced.
    if (info == table.end() || info->second.compressed || devicePixelFormat(format) != format) return false;
    // Exactly one level is required.
    if (!sizeAllowed(width, height, "PVR") || mipmapCount != 1) return false;
    // The bytes the pixels need: for 256 x 128 at 32 bits that is 256 * 128 * 32 / 8 = 131072.
    const uint64_t pixels = static_cast<uint64_t>(width) * height * static_cast<uint64_t>(info->second.bpp) / 8;
    // The header, metadata and pixels must all lie within the file, or within the declared
    // unpacked length.
    if (kHeaderSize + metadataLength + pixels > total) return false;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.format = format;
    // Flag bit 0x02 is read as premultiplied alpha, as initWithPVRv3Data reads it.
    out.premultipliedAlpha = (flags & 0x02) != 0;
    return true;
}

// Reads the whole file, then examines its header.
bool Image::readTextureHeaderOfFile(const std::string& fullPath, TextureHeader& out) {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr || fullPath.empty()) return false;
    const Data bytes = files->getDataFromFile(fullPath);
    if (bytes.isNull() || bytes.getSize() <= 0) return false;
    return readTextureHeader(bytes.getBytes(), static_cast<size_t>(bytes.getSize()), out);
}

uint64_t Image::getDecodedBytesTotal() { return s_decodedBytes.load(std::memory_order_relaxed); }

bool Image::decode(const unsigned char* data, size_t dataLen) {
    // State is reset first, so a failed decode leaves an empty image without stale mipmaps or
    // flags.
    releaseData();
    _numberOfMipmaps = 0;
    _hasPremultipliedAlpha = false;
    _fileType = detectFormat(data, static_cast<int64_t>(dataLen));
    switch (_fileType) {
        case Format::PNG:
            return initWithPngData(data, dataLen);
        case Format::JPG:
            return initWithJpgData(data, dataLen);
        case Format::WEBP:
            return initWithWebpData(data, dataLen);
        case Format::PVR:
            return initWithPVRData(data, dataLen);
        case Format::ETC:
            return initWithETCData(data, dataLen);
        case Format::S3TC:
            return initWithS3TCData(data, dataLen);
        case Format::ATITC:
            return initWithATITCData(data, dataLen);
        case Format::TIFF:
            return false;  // not supported
        default:
            // TGA files carry no leading signature, so any unrecognised bytes are tried as TGA.
            return initWithTGAData(data, dataLen);
    }
}

bool Image::initWithRawData(const unsigned char* data, int64_t dataLen, int width, int height, int bitsPerComponent,
                            bool preMultiplied) {
    // bitsPerComponent is not read; the data is taken as RGBA8888, four bytes a pixel.
    if (data == nullptr || !sizeAllowed(width, height, "raw picture")) return false;
    const int64_t size = static_cast<int64_t>(width) * height * 4;
    if (dataLen < size) return false;  // copying width x height x 4 bytes must not read past the caller's buffer
    MallocPtr<unsigned char> pixels(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size))));
    if (pixels == nullptr) return false;
    // releaseData runs only once the new buffer exists, so a failed allocation leaves the previous
    // picture intact.
    releaseData();
    std::memcpy(pixels.get(), data, static_cast<size_t>(size));
    _payload = std::move(pixels);
    _data = _payload.get();
    _dataLen = size;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = preMultiplied;
    _fileType = Format::RAW_DATA;
    return true;
}

bool Image::initWithPngData(const unsigned char* data, size_t dataLen) {
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    // The custom handlers route errors to the setjmp below and discard warnings.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source{data, dataLen, 0, 0, false, false};
    // Set after setjmp and read after a longjmp: must not live in a register.
    png_bytep* volatile rowPointers = nullptr;
    // Reached by a longjmp from any png_error. A stop after the last row keeps the picture;
    // anything else discards it.
    if (setjmp(png_jmpbuf(png))) {
        // rowPointers is still null if the error came before allocation, and freeing null does
        // nothing.
        std::free(rowPointers);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!source.rowsComplete) {
            releaseData();
            return false;
        }
        // This path skips the normal return below, so it premultiplies here as well.
        if (_renderFormat == PixelFormat::RGBA8888 && kPngPremultiply) premultiplyAlpha();
        return true;
    }
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // png_error unwinds immediately, so nothing is allocated for an oversized header.
    if (!sizeAllowed(width, height, "PNG")) png_error(png, "image too large");
    source.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int bitDepth = png_get_bit_depth(png, info);
    png_byte colorType = png_get_color_type(png, info);
    // These transforms reduce every input to 8-bit grey, grey with alpha, RGB or RGBA: palettes
    // expand to RGB, tRNS becomes an alpha channel and 16-bit channels drop to 8.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (bitDepth < 8) png_set_packing(png);
    // libpng de-interlaces into the row buffers, so png_read_image fills whole rows across all
    // seven passes.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The colour type is read again because the transforms above change it.
    colorType = png_get_color_type(png, info);

    switch (colorType) {
        case PNG_COLOR_TYPE_GRAY:
            _renderFormat = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            _renderFormat = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            _renderFormat = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            _renderFormat = PixelFormat::RGBA8888;
            break;
        default:
            png_error(png, "unexpected colour type");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Checks the buffer size against what the transforms produce: a 100-pixel RGB row must be 300
    // bytes.
    const size_t expectedRow = static_cast<size_t>(width) * (bitsPerPixelOf(_renderFormat) / 8);
    if (rowBytes != expectedRow) png_error(png, "unexpected row size");
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = static_cast<int64_t>(rowBytes * height);
    allocatePayload(static_cast<size_t>(_dataLen));
    rowPointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (_data == nullptr || rowPointers == nullptr) png_error(png, "out of memory");
    // Row y starts y * rowBytes into the payload, top row first.
    for (png_uint_32 y = 0; y < height; ++y) rowPointers[y] = _data + y * rowBytes;
    // Set only now: the reads stop once this many rows are in.
    source.height = height;
    // Either returns normally or ends through the setjmp handler with rowsComplete set, depending
    // on whether libpng asks for more bytes after the last row; both ways keep the picture.
    png_read_image(png, rowPointers);
    // Nothing after the rows is read: the chunks there hold nothing the picture needs.
    std::free(rowPointers);
    png_destroy_read_struct(&png, &info, nullptr);
    if (_renderFormat == PixelFormat::RGBA8888 && kPngPremultiply) premultiplyAlpha();
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, size_t dataLen) {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    // The error manager is attached before jpeg_create_decompress, so even failures during
    // creation unwind to the setjmp.
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.emit_message = jpegEmitMessage;
    errors.pub.output_message = jpegOutputMessage;
    // Every fatal error, scan refusal and bogus progression lands here, and any payload already
    // allocated is released.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        releaseData();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Caps libjpeg's own allocations; exceeding the cap raises the memory errors that
    // jpegErrorExit logs.
    cinfo.mem->max_memory_to_use = kJpegMemoryMax;
    // The scan budget is built from PIXELS_MAX, the largest picture the size check admits.
    JpegProgress progress{{}, JpegScanWork(PIXELS_MAX)};
    progress.pub.progress_monitor = jpegProgress;
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(dataLen));
    jpeg_read_header(&cinfo, TRUE);
    // Checked once the header is known and before any scan is read.
    if (!JpegScanWork::codingAdmitted(cinfo)) {
        log("image: the JPEG is arithmetic-coded; refused");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Grey files decode to one byte a pixel; every other colour space is requested as RGB.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        _renderFormat = PixelFormat::I8;
    } else {
        cinfo.out_color_space = JCS_RGB;
        _renderFormat = PixelFormat::RGB888;
    }
    if (!sizeAllowed(cinfo.image_width, cinfo.image_height, "JPEG")) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // A progressive file's scans are consumed here, so the scan-count, scan-work and progression
    // refusals all fire before any payload exists.
    jpeg_start_decompress(&cinfo);
    // A progressive file is read whole by now: one cut short needs no picture.
    if (errors.truncated) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    _width = static_cast<int>(cinfo.output_width);
    _height = static_cast<int>(cinfo.output_height);
    // Row size comes from libjpeg's output values: a 100-pixel RGB row is 300 bytes.
    const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    _dataLen = static_cast<int64_t>(rowBytes * cinfo.output_height);
    allocatePayload(static_cast<size_t>(_dataLen));
    if (_data == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Reads one scanline at a time straight into its place in the payload; stopping on truncation
    // avoids decoding padded rows.
    while (cinfo.output_scanline < cinfo.output_height && !errors.truncated) {
        JSAMPROW row = _data + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    // A baseline file cut short is caught here, after libjpeg has padded the rest.
    if (errors.truncated) {
        releaseData();
        return false;
    }
    return true;
}

bool Image::initWithWebpData(const unsigned char* data, size_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    // Only the header is parsed here; the size check then runs before the payload is allocated.
    if (WebPGetFeatures(data, dataLen, &config.input) != VP8_STATUS_OK) return false;
    if (!sizeAllowed(config.input.width, config.input.height, "WebP")) return false;
    _width = config.input.width;
    _height = config.input.height;
    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    // MODE_rgbA makes libwebp write premultiplied RGBA, which is why the premultiplied flag
    // follows alpha.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    const size_t stride = static_cast<size_t>(_width) * bytesPerPixel;
    _dataLen = static_cast<int64_t>(stride * _height);
    allocatePayload(static_cast<size_t>(_dataLen));
    if (_data == nullptr) return false;
    // Decoding writes straight into the payload, within the stride and size given here.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = static_cast<size_t>(_dataLen);
    const bool ok = WebPDecode(data, dataLen, &config) == VP8_STATUS_OK;
    // Called on both outcomes; with external memory the payload stays the Image's.
    WebPFreeDecBuffer(&config.output);
    if (!ok) {
        releaseData();
        return false;
    }
    return true;
}

bool Image::initWithPVRData(const unsigned char* data, size_t dataLen) {
    // v3 is tried whenever v2 returns false, and each reader checks its own tag first.
    return initWithPVRv2Data(data, dataLen) || initWithPVRv3Data(data, dataLen);
}

bool Image::initWithPVRv2Data(const unsigned char* data, size_t dataLen) {
    constexpr size_t kHeaderSize = 52;
    if (dataLen < kHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0) return false;
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    // Only the low byte of the flags word names the format.
    const uint32_t formatCode = readLE32(data + 16) & 0xFF;
    const uint32_t payloadLength = readLE32(data + 20);

    // The value comes from the process-wide setting, not from the file.
    _hasPremultipliedAlpha = s_pvrHaveAlphaPremultiplied;
    // Without NPOT support both sides must be powers of two: 256 x 128 passes, while 300 x 128 is
    // refused.
    if (!deviceCaps().npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;
    PixelFormat fileFormat;
    if (!pvr2Format(formatCode, fileFormat)) return false;
    const PixelFormat renderFormat = devicePixelFormat(fileFormat);
    if (!inFormatTable(renderFormat)) return false;
    if (formatCode == kPVR2_BGRA8888 && !deviceCaps().bgra8888) return false;
    if (!sizeAllowed(width, height, "PVR")) return false;
    // The header's data length must lie inside the file.
    if (payloadLength > dataLen - kHeaderSize) return false;

    const bool pvrtc = formatCode == kPVR2_PVRTC2A || formatCode == kPVR2_PVRTC4A;
    // Only the PVRTC formats are ever decoded in software by this reader.
    const bool software = pvrtc && !deviceCaps().pvrtc;
    const int formatBpp = bitsPerPixelOf(fileFormat);

    // Walk the levels before copying anything.
    struct Level {
        size_t offset, length;
        int width, height;
    };
    Level levels[MIPMAP_MAX];
    int count = 0;
    size_t offset = 0;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    // Levels are carved from the payload until payloadLength bytes are used, so the level count
    // comes from the data length and not from the header.
    while (offset < payloadLength) {
        if (count == MIPMAP_MAX) return false;
        // Uncompressed formats count each pixel as a 1 x 1 block; PVRTC 2-bit uses 8 x 4 blocks
        // and 4-bit uses 4 x 4.
        int blockW = 1, blockH = 1, bpp = formatBpp;
        if (formatCode == kPVR2_PVRTC2A) {
            blockW = 8, blockH = 4, bpp = 2;
        } else if (formatCode == kPVR2_PVRTC4A) {
            blockW = 4, blockH = 4, bpp = 4;
        }
        // Each level takes at least 2 x 2 blocks: a 4 x 4 PVRTC4 level still needs 2 * 2 * (4 * 4
        // * 4 / 8) = 32 bytes.
        const size_t blocksWide = std::max(2, w / blockW);
        const size_t blocksHigh = std::max(2, h / blockH);
        const size_t levelSize = blocksWide * blocksHigh * (static_cast<size_t>(blockW) * blockH * bpp / 8);
        // The last level may be shorter than computed; it takes whatever remains.
        const size_t packet = std::min(levelSize, payloadLength - offset);
        // Uncompressed levels must hold every pixel the upload reads.
        if (!pvrtc && packet < static_cast<size_t>(w) * h * bpp / 8) return false;
        levels[count++] = {offset, packet, w, h};
        offset += packet;
        // Sides halve per level but never drop below 1.
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    // A header declaring no payload bytes yields no levels and is refused.
    if (count == 0) return false;

    const unsigned char* payload = data + kHeaderSize;
    if (software) {
        SoftwareLevels decoded{_levelBuffers, _mipmaps};
        for (int i = 0; i < count; ++i) {
            const size_t size = static_cast<size_t>(levels[i].width) * levels[i].height * 4;
            // A nothrow allocation, so failure returns null and the SoftwareLevels guard frees the
            // earlier levels.
            _levelBuffers[i].reset(new (std::nothrow) unsigned char[size]());
            unsigned char* pixels = _levelBuffers[i].get();
            if (pixels == nullptr) return false;
            _mipmaps[i] = {pixels, static_cast<int>(size)};
            decoded.count = i + 1;
            // decodePVRTC writes RGBA, four bytes a pixel, which matches RGBA8888 from
            // devicePixelFormat.
            if (!decodePVRTC(payload + levels[i].offset, levels[i].length, levels[i].width, levels[i].height, pixels,
                             formatCode == kPVR2_PVRTC2A)) {
                return false;
            }
        }
        decoded.keep = true;
        _unpacked = true;
        // _data and _dataLen describe level 0 only; the other levels are reached through _mipmaps.
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    } else {
        allocatePayload(std::max<size_t>(payloadLength, 1));
        if (_data == nullptr) return false;
        std::memcpy(_data, payload, payloadLength);
        _dataLen = payloadLength;
        // The mipmap entries point into the copied payload at the offsets from the walk above.
        for (int i = 0; i < count; ++i) _mipmaps[i] = {_data + levels[i].offset, static_cast<int>(levels[i].length)};
    }
    _numberOfMipmaps = count;
    _renderFormat = renderFormat;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, size_t dataLen) {
    constexpr size_t kHeaderSize = 52;
    Pvr3Header pvr;
    if (dataLen < kHeaderSize || !readPvr3Header(data, pvr)) return false;
    const uint32_t flags = pvr.flags;
    const uint64_t formatCode = pvr.formatCode;
    const uint32_t height = pvr.height;
    const uint32_t width = pvr.width;
    const uint32_t mipmapCount = pvr.mipmapCount;
    const uint32_t metadataLength = pvr.metadataLength;

    if (!pvr3Accepted(formatCode)) return false;
    PixelFormat fileFormat;
    if (!pvr3Format(formatCode, fileFormat)) return false;
    const PixelFormat renderFormat = devicePixelFormat(fileFormat);
    if (!inFormatTable(renderFormat)) return false;
    // The flag can only be set here; decode() has already cleared it beforehand.
    if (flags & 0x02) _hasPremultipliedAlpha = true;
    if (!sizeAllowed(width, height, "PVR")) return false;
    // Unlike v2, the level count comes from the header and must lie between 1 and MIPMAP_MAX.
    if (mipmapCount < 1 || mipmapCount > MIPMAP_MAX) return false;
    // The test is written to guard the subtraction; dataLen is at least 52 here.
    if (metadataLength > dataLen - kHeaderSize) return false;
    const size_t payloadLength = dataLen - kHeaderSize - metadataLength;

    const bool twoBit = formatCode == kPVR3_PVRTC2 || formatCode == kPVR3_PVRTC2A;
    const bool fourBit = formatCode == kPVR3_PVRTC4 || formatCode == kPVR3_PVRTC4A;
    const bool etc = formatCode == kPVR3_ETC1;
    const bool softwarePvrtc = (twoBit || fourBit) && !deviceCaps().pvrtc;
    const bool softwareEtc = etc && !deviceCaps().etc;
    const int formatBpp = bitsPerPixelOf(fileFormat);

    struct Level {
        size_t offset, length;
        int width, height;
    };
    Level levels[MIPMAP_MAX];
    size_t offset = 0;
    int w = static_cast<int>(width);
    int h = static_cast<int>(height);
    for (uint32_t i = 0; i < mipmapCount; ++i) {
        int blockW = 1, blockH = 1, bpp = formatBpp;
        if (twoBit) {
            blockW = 8, blockH = 4, bpp = 2;
        } else if (fourBit || etc) {
            blockW = 4, blockH = 4, bpp = 4;
        }
        const size_t blocksWide = std::max(2, w / blockW);
        const size_t blocksHigh = std::max(2, h / blockH);
        const size_t levelSize = blocksWide * blocksHigh * (static_cast<size_t>(blockW) * blockH * bpp / 8);
        // payloadLength - offset cannot wrap, because offset grows only by packets no larger than
        // what remains.
        const size_t packet = std::min(levelSize, payloadLength - offset);
        // Every declared level must be in the file, uncompressed ones with all their pixels.
        if (packet == 0) return false;
        // Block formats may legitimately hold fewer bytes than width * height * bpp / 8, so only
        // uncompressed levels are checked.
        if (!twoBit && !fourBit && !etc && packet < static_cast<size_t>(w) * h * bpp / 8) return false;
        levels[i] = {offset, packet, w, h};
        offset += packet;
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    const int count = static_cast<int>(mipmapCount);

    const unsigned char* payload = data + kHeaderSize + metadataLength;
    if (softwarePvrtc || softwareEtc) {
        SoftwareLevels decoded{_levelBuffers, _mipmaps};
        for (int i = 0; i < count; ++i) {
            // ETC decodes to RGB888 at three bytes a pixel and PVRTC to four, as devicePixelFormat
            // chose for each.
            const int pixelSize = softwareEtc ? 3 : 4;
            const size_t size = static_cast<size_t>(levels[i].width) * levels[i].height * pixelSize;
            _levelBuffers[i].reset(new (std::nothrow) unsigned char[size]());
            unsigned char* pixels = _levelBuffers[i].get();
            if (pixels == nullptr) return false;
            _mipmaps[i] = {pixels, static_cast<int>(size)};
            decoded.count = i + 1;
            const unsigned char* src = payload + levels[i].offset;
            // decodeETC1 returns 0 on success; the stride is one tightly packed row of width * 3
            // bytes.
            const bool ok = softwareEtc
                ? decodeETC1(src, levels[i].length, pixels, levels[i].width, levels[i].height, 3,
                             levels[i].width * 3) == 0
                : decodePVRTC(src, levels[i].length, levels[i].width, levels[i].height, pixels, twoBit);
            if (!ok) return false;
        }
        decoded.keep = true;
        _unpacked = true;
        _data = _mipmaps[0].address;
        _dataLen = _mipmaps[0].len;
    } else if (_unpackedInput != nullptr && _unpackedInput.get() == data) {
        // The header stays in front of the levels; nothing is copied.
        _payload = std::move(_unpackedInput);
        // Adopted only when the PVR bytes are the container's own unpacked output; _data skips the
        // header and metadata inside that buffer.
        _data = _payload.get() + kHeaderSize + metadataLength;
        _dataLen = static_cast<int64_t>(payloadLength);
        for (int i = 0; i < count; ++i) _mipmaps[i] = {_data + levels[i].offset, static_cast<int>(levels[i].length)};
    } else {
        allocatePayload(std::max<size_t>(payloadLength, 1));
        if (_data == nullptr) return false;
        std::memcpy(_data, payload, payloadLength);
        _dataLen = static_cast<int64_t>(payloadLength);
        for (int i = 0; i < count; ++i) _mipmaps[i] = {_data + levels[i].offset, static_cast<int>(levels[i].length)};
    }
    _numberOfMipmaps = count;
    _renderFormat = renderFormat;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

bool Image::initWithETCData(const unsigned char* data, size_t dataLen) {
    if (dataLen < kPKMHeaderSize || !isValidPKMHeader(data)) return false;
    const int width = getPKMWidth(data);
    const int height = getPKMHeight(data);
    if (!sizeAllowed(width, height, "PKM")) return false;
    // PKM is decoded only in software: when the device supports ETC the file is refused here.
    if (deviceCaps().etc) return false;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGB888;
    // For example, 64 x 32 gives 64 * 32 * 3 = 6144 bytes.
    _dataLen = static_cast<int64_t>(width) * height * 3;
    allocatePayload(static_cast<size_t>(_dataLen));
    if (_data == nullptr ||
        decodeETC1(data + kPKMHeaderSize, dataLen - kPKMHeaderSize, _data, width, height, 3, width * 3) != 0) {
        releaseData();
        return false;
    }
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, size_t dataLen) {
    constexpr size_t kHeaderSize = 128;
    if (dataLen < kHeaderSize) return false;
    // DDS fields: height at 12, width at 16, level count at 28 (0 is read as 1), and the
    // four-character code at 84.
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    const uint32_t mipmapCount = std::max<uint32_t>(readLE32(data + 28), 1);
    const unsigned char* fourCC = data + 84;
    int variant = 0;
    PixelFormat hardwareFormat = PixelFormat::NONE;
    if (std::memcmp(fourCC, "DXT1", 4) == 0) {
        variant = S3TC_DXT1, hardwareFormat = PixelFormat::S3TC_DXT1;
    } else if (std::memcmp(fourCC, "DXT3", 4) == 0) {
        variant = S3TC_DXT3, hardwareFormat = PixelFormat::S3TC_DXT3;
    } else if (std::memcmp(fourCC, "DXT5", 4) == 0) {
        variant = S3TC_DXT5, hardwareFormat = PixelFormat::S3TC_DXT5;
    } else {
        return false;  // nothing to decode: no image rather than an empty one
    }
    // The level cap also keeps layoutBlockLevels within its array.
    if (!sizeAllowed(width, height, "DDS") || mipmapCount > MIPMAP_MAX) return false;
    // DXT1 blocks are 8 bytes; DXT3 and DXT5 blocks are 16.
    const size_t blockSize = variant == S3TC_DXT1 ? 8 : 16;
    const unsigned char* blocks = data + kHeaderSize;
    const size_t blocksLength = dataLen - kHeaderSize;

    BlockLevel levels[MIPMAP_MAX];
    size_t encodedOffset = 0;
    size_t decodedTotal = 0;
    const int count =
        layoutBlockLevels(width, height, mipmapCount, blockSize, blocksLength, 0, levels, encodedOffset, decodedTotal);
    if (count < 0) return false;

    // Decides whether the blocks are copied verbatim or decoded to RGBA8888.
    const bool hardware = deviceCaps().s3tc;
    if (!storeBlockLevels(blocks, encodedOffset, levels, count, decodedTotal, hardware, decodeS3TC, variant, _payload,
                          _dataLen, _mipmaps)) {
        return false;
    }
    _data = _payload.get();
    _renderFormat = hardware ? hardwareFormat : PixelFormat::RGBA8888;
    _numberOfMipmaps = count;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

bool Image::initWithATITCData(const unsigned char* data, size_t dataLen) {
    constexpr size_t kHeaderSize = 64;
    if (dataLen < kHeaderSize) return false;
    // KTX fields: internal format at 28, width at 36, height at 40, level count at 56 and
    // key-value length at 60.
    const uint32_t internalFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    // A count of 0 means one stored level whose mipmaps would be generated on load.
    const uint32_t mipmapCount = std::max<uint32_t>(readLE32(data + 56), 1);
    const uint32_t keyValueBytes = readLE32(data + 60);

    size_t blockSize = 0;
    int variant = 0;
    PixelFormat hardwareFormat = PixelFormat::NONE;
    // Only these three internal formats are read; each one fixes the block size, the decoder
    // variant and the hardware format.
    switch (internalFormat) {
        case 0x8C92:
            blockSize = 8, variant = ATC_RGB, hardwareFormat = PixelFormat::ATC_RGB;
            break;
        case 0x8C93:
            blockSize = 16, variant = ATC_EXPLICIT_ALPHA, hardwareFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
            break;
        case 0x87EE:
            blockSize = 16, variant = ATC_INTERPOLATED_ALPHA, hardwareFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
            break;
        default:
            return false;  // not ATC: nothing to decode
    }
    if (!sizeAllowed(width, height, "KTX") || mipmapCount > MIPMAP_MAX) return false;
    // Level data begins after the key-value data and the first level's size word.
    if (keyValueBytes > dataLen - kHeaderSize || dataLen - kHeaderSize - keyValueBytes < 4) return false;
    // For example, with 20 key-value bytes the blocks start at 64 + 20 + 4 = 88.
    const size_t levelStart = kHeaderSize + keyValueBytes + 4;
    const unsigned char* blocks = data + levelStart;
    const size_t blocksLength = dataLen - levelStart;

    BlockLevel levels[MIPMAP_MAX];
    size_t encodedOffset = 0;
    size_t decodedTotal = 0;
    // 4 bytes between levels: the next level's size word.
    const int count =
        layoutBlockLevels(width, height, mipmapCount, blockSize, blocksLength, 4, levels, encodedOffset, decodedTotal);
    if (count < 0) return false;
    // The gap after the last level may reach past the data, so the copy is clamped to the bytes
    // that exist.
    const size_t usedLength = std::min(encodedOffset, blocksLength);

    const bool hardware = deviceCaps().atitc;
    if (!storeBlockLevels(blocks, usedLength, levels, count, decodedTotal, hardware, decodeATITC, variant, _payload,
                          _dataLen, _mipmaps)) {
        return false;
    }
    _data = _payload.get();
    _renderFormat = hardware ? hardwareFormat : PixelFormat::RGBA8888;
    _numberOfMipmaps = count;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    return true;
}

bool Image::initWithTGAData(const unsigned char* data, size_t dataLen) {
    // loadTGA receives the pixel budget and reports TGA_ERROR_TOO_LARGE when a file exceeds it.
    const std::unique_ptr<TGAImage> tga = loadTGA(data, dataLen, static_cast<size_t>(PIXELS_MAX));
    if (tga == nullptr || tga->status != TGA_OK) {
        // sizeAllowed is called here only for its log line naming the refused size.
        if (tga != nullptr && tga->status == TGA_ERROR_TOO_LARGE) sizeAllowed(tga->width, tga->height, "TGA");
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    // In the TGA format, types 2 and 10 are true-colour (uncompressed and run-length) and type 3
    // is greyscale.
    if (tga->type == 2 || tga->type == 10) {
        switch (tga->pixelDepth) {
            case 32:
                format = PixelFormat::RGBA8888;
                break;
            case 24:
                format = PixelFormat::RGB888;
                break;
            case 16:
                format = PixelFormat::RGB5A1;
                break;
            default:
                return false;
        }
    } else if (tga->type == 3) {
        if (tga->pixelDepth != 8) return false;
        format = PixelFormat::I8;
    } else {
        return false;
    }
    if (!sizeAllowed(tga->width, tga->height, "TGA")) return false;
    _renderFormat = format;
    _width = tga->width;
    _height = tga->height;
    // Takes ownership of the loader's pixel buffer without copying it.
    _payload = std::move(tga->imageData);
    _data = _payload.get();
    // For example, 10 x 10 at 24 bits gives 300 bytes.
    _dataLen = static_cast<int64_t>(_width) * _height * tga->pixelDepth / 8;
    // Set here because decode() had recorded the file as unrecognised.
    _fileType = Format::TGA;
    return true;
}

void Image::premultiplyAlpha() {
    // Assumes four bytes a pixel; both callers premultiply only RGBA8888 data.
    const size_t pixels = static_cast<size_t>(_width) * _height;
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char* p = _data + i * 4;
        // Multiplying by a + 1 and shifting right by 8 approximates c * a / 255 without division:
        // a = 255 leaves colours unchanged, a = 0 makes them 0, and c = 200 with a = 127 gives 200
        // * 128 >> 8 = 100.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

}  // namespace dk
