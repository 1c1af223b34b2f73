#include "tests/support/ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dk::test {

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

Bytes makePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        std::vector<png_color> colours;
        for (size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
            colours.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    const size_t rowBytes = spec.pixels.size() / spec.height;
    for (int y = 0; y < spec.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&spec.pixels[y * rowBytes]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

Bytes encodeJpeg(int width, int height, bool grey, const Bytes& pixels, bool progressive) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) {
        jpeg_simple_progression(&cinfo);
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[cinfo.next_scanline * rowBytes]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

}  // namespace

Bytes makeJpeg(int width, int height, bool grey, const Bytes& pixels) {
    return encodeJpeg(width, height, grey, pixels, false);
}

Bytes makeProgressiveJpeg(int width, int height, const Bytes& rgb) {
    return encodeJpeg(width, height, false, rgb, true);
}

Bytes makeWebp(int width, int height, bool alpha, const Bytes& pixels) {
    uint8_t* output = nullptr;
    const size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes progressiveJpegHeader(int width, int height) {
    const auto hi = [](int v) { return static_cast<uint8_t>(v >> 8); };
    const auto lo = [](int v) { return static_cast<uint8_t>(v); };
    Bytes out = {0xFF, 0xD8};  // start of image
    const Bytes quantisation = {0xFF, 0xDB, 0, 67, 0};  // table 0, every step 1
    out.insert(out.end(), quantisation.begin(), quantisation.end());
    out.insert(out.end(), 64, 1);
    // Progressive frame, 8 bits, three components sampled 1 x 1 on table 0.
    const Bytes frame = {0xFF, 0xC2, 0, 17, 8,    hi(height), lo(height), hi(width), lo(width), 3,
                         1,    0x11, 0, 2,  0x11, 0,          3,          0x11,      0};
    out.insert(out.end(), frame.begin(), frame.end());
    // DC table 0: one code of one bit for a difference of 0.
    const Bytes huffman = {0xFF, 0xC4, 0, 20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), huffman.begin(), huffman.end());
    // The first DC scan of the three components, then a few bytes of it and no end.
    const Bytes scan = {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0};
    out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), 16, 0);
    return out;
}

namespace {

// Bits packed from the lowest of each byte up, as the lossless WebP stream reads them.
struct BitWriter {
    Bytes bytes;
    int used = 8;
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() = static_cast<uint8_t>(bytes.back() | (((value >> i) & 1u) << used));
            ++used;
        }
    }
};

}  // namespace

Bytes oneColourLosslessWebp(int width, int height) {
    BitWriter bits;
    bits.put(0x2F, 8);  // lossless signature
    bits.put(static_cast<uint32_t>(width - 1), 14);
    bits.put(static_cast<uint32_t>(height - 1), 14);
    bits.put(1, 1);  // alpha is used
    bits.put(0, 3);  // version
    bits.put(0, 1);  // no transform
    bits.put(0, 1);  // no colour cache
    bits.put(0, 1);  // one set of prefix codes for the whole picture
    // Green, red, blue, alpha and distance codes, each of one symbol (0, and 255 for alpha): a code of
    // one symbol takes no bits to read.
    for (int code = 0; code < 5; ++code) {
        bits.put(1, 1);  // simple code
        bits.put(0, 1);  // one symbol
        const bool alpha = code == 3;
        bits.put(alpha ? 1 : 0, 1);  // 8-bit symbol
        bits.put(alpha ? 255 : 0, alpha ? 8 : 1);
    }
    Bytes payload = bits.bytes;
    if (payload.size() % 2 != 0) payload.push_back(0);
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
    putLE32(out, 16, static_cast<uint32_t>(bits.bytes.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    putLE32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

std::string base64(const Bytes& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += t[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        const std::uint32_t v = in[i] << 16;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Bytes gzipped(const Bytes& data) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, data.size()) + 32);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Bytes dkzWrapped(const Bytes& data) {
    uLongf packedSize = compressBound(data.size());
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, data.data(), data.size());
    Bytes out = {'D', 'K', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t n = static_cast<uint32_t>(data.size());
    out.push_back(static_cast<uint8_t>(n >> 24));
    out.push_back(static_cast<uint8_t>(n >> 16));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin(), packed.begin() + packedSize);
    return out;
}

void putLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes pvr3Header(uint64_t format, int width, int height, int mipmaps, uint32_t flags, uint32_t metadata) {
    Bytes h(52, 0);
    std::memcpy(h.data(), "PVR\x03", 4);
    putLE32(h, 4, flags);
    putLE32(h, 8, static_cast<uint32_t>(format));
    putLE32(h, 12, static_cast<uint32_t>(format >> 32));
    putLE32(h, 24, height);
    putLE32(h, 28, width);
    putLE32(h, 32, 1);
    putLE32(h, 36, 1);
    putLE32(h, 40, 1);
    putLE32(h, 44, mipmaps);
    putLE32(h, 48, metadata);
    return h;
}

Bytes pvr2Header(uint32_t formatCode, int width, int height, uint32_t dataLength) {
    Bytes h(52, 0);
    putLE32(h, 0, 52);
    putLE32(h, 4, height);
    putLE32(h, 8, width);
    putLE32(h, 16, formatCode);
    putLE32(h, 20, dataLength);
    std::memcpy(h.data() + 44, "PVR!", 4);
    putLE32(h, 48, 1);
    return h;
}

Bytes ddsHeader(const char* fourCC, int width, int height, int mipmaps) {
    Bytes h(128, 0);
    std::memcpy(h.data(), "DDS ", 4);
    putLE32(h, 4, 124);
    putLE32(h, 12, height);
    putLE32(h, 16, width);
    putLE32(h, 28, mipmaps);
    std::memcpy(h.data() + 84, fourCC, 4);
    return h;
}

Bytes ktxHeader(uint32_t internalFormat, int width, int height, int mipmaps, uint32_t keyValueBytes) {
    static const uint8_t kIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    Bytes h(64, 0);
    std::memcpy(h.data(), kIdentifier, 12);
    putLE32(h, 12, 0x04030201);
    putLE32(h, 28, internalFormat);
    putLE32(h, 36, width);
    putLE32(h, 40, height);
    putLE32(h, 52, 1);
    putLE32(h, 56, mipmaps);
    putLE32(h, 60, keyValueBytes);
    return h;
}

Bytes pkmFile(int width, int height, int encodedWidth, int encodedHeight, size_t blockBytes) {
    Bytes h = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    for (int v : {encodedWidth, encodedHeight, width, height}) {
        h.push_back(static_cast<uint8_t>(v >> 8));
        h.push_back(static_cast<uint8_t>(v));
    }
    // Individual-mode blocks of base colour 0x88 with the smallest positive modifier: every pixel 0x8A.
    for (size_t i = 0; i < blockBytes; i += 8) {
        const uint8_t block[8] = {0x88, 0x88, 0x88, 0, 0, 0, 0, 0};
        h.insert(h.end(), block, block + 8);
    }
    return h;
}

}  // namespace dk::test
