/*
 * Builds encoded images and containers in memory for decoder tests. Real encoders (libpng,
 * libjpeg, libwebp, zlib) make the well-formed files. Other files are assembled by hand where a
 * test needs a stream no encoder writes: repeated JPEG scans, a deflate stream with a large zero
 * surplus, a minimal lossless WebP. Each helper returns the whole file as Bytes, except
 * pvr3Header, pvr2Header, ddsHeader and ktxHeader, which return only a zeroed header with some
 * fields filled in. Nothing is written to disk.
 */
#include "tests/support/ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/JpegScanWork.h"

namespace dk::test {

namespace {

// libpng's write callback: the io pointer is the Bytes passed to png_set_write_fn, and each write
// is appended to it.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

Bytes makePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back here; the partial output is dropped and an empty
    // vector returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty()) {
        std::vector<png_color> colours;
        // The palette is flat r, g, b bytes; an incomplete triple at the end is ignored, so 7
        // bytes give 2 colours.
        for (size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
            colours.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // Adam7 gives 7 passes and no interlacing gives 1; every row is fed in each pass, and libpng
    // picks out the pixels that pass needs.
    const int passes = png_set_interlace_handling(png);
    // The row size comes from the pixel buffer, so spec.pixels must hold exactly spec.height rows
    // of equal length.
    const size_t rowBytes = spec.pixels.size() / spec.height;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < spec.height; ++y) {
            png_write_row(png, const_cast<png_bytep>(&spec.pixels[y * rowBytes]));
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

Bytes encodeJpeg(int width, int height, bool grey, const Bytes& pixels, bool progressive, bool subsampled,
                 const std::vector<ColourJpegScan>* script = nullptr, bool arithmetic = false) {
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
    // jpeg_set_defaults comes after in_color_space is set, because it picks the stored colour
    // space and the component count from it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> scans;
    // A script takes the place of any progression set above; cinfo.scan_info points into scans,
    // which lives until this function returns.
    if (script != nullptr) {
        for (const ColourJpegScan& scan : *script) {
            jpeg_scan_info info{};
            info.comps_in_scan = static_cast<int>(scan.components.size());
            for (size_t i = 0; i < scan.components.size(); ++i) info.component_index[i] = scan.components[i];
            info.Ss = scan.ss;
            info.Se = scan.se;
            info.Ah = scan.ah;
            info.Al = scan.al;
            scans.push_back(info);
        }
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    // libjpeg's default halves the colour components both ways.
    if (!subsampled) {
        // num_components was set by jpeg_set_defaults: 1 for grey, 3 for RGB.
        for (int i = 0; i < cinfo.num_components; ++i) {
            cinfo.comp_info[i].h_samp_factor = 1;
            cinfo.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * cinfo.input_components;
    // Each row is width * components bytes of the caller's pixels, top row first. jpeg_mem_dest
    // allocates the output buffer, which is copied out and then freed.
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
    return encodeJpeg(width, height, grey, pixels, false, true);
}

Bytes makeProgressiveJpeg(int width, int height, const Bytes& rgb, bool subsampled) {
    return encodeJpeg(width, height, false, rgb, true, subsampled);
}

Bytes makeArithmeticJpeg(int width, int height, const Bytes& rgb, bool progressive) {
    // Arithmetic coding; the progressive file keeps full-resolution colour, while the sequential
    // one is subsampled.
    return encodeJpeg(width, height, false, rgb, progressive, !progressive, nullptr, true);
}

// Each entry codes the same busy picture with Huffman and with arithmetic coding, once sequential
// and once progressive.
std::vector<JpegCodings> huffmanAndArithmeticJpegs(int width, int height) {
    const Bytes rgb = busyRgb(width, height);
    return {{"sequential", makeJpeg(width, height, false, rgb), makeArithmeticJpeg(width, height, rgb, false)},
            {"progressive", makeProgressiveJpeg(width, height, rgb), makeArithmeticJpeg(width, height, rgb, true)}};
}

Bytes scriptedJpeg(int width, int height, const Bytes& rgb, bool progressive,
                   const std::vector<ColourJpegScan>& scans) {
    // Scripted files never subsample: every component is sampled 1 x 1.
    return encodeJpeg(width, height, false, rgb, progressive, false, &scans);
}

namespace {

// Where a marker's segment ends: its two length bytes count themselves and what follows.
size_t segmentEnd(const Bytes& jpeg, size_t marker) {
    if (marker + 4 > jpeg.size()) return jpeg.size();
    // The big-endian length at marker + 2 covers itself and the body but not the two marker bytes,
    // so a length of 16 at offset 100 ends the segment at 118. The end is clamped to the file
    // size.
    return std::min(jpeg.size(), marker + 2 + ((size_t{jpeg[marker + 2]} << 8) | jpeg[marker + 3]));
}

// Where a scan's entropy-coded data ends: at the first marker that is neither a stuffed 0xFF nor a
// restart.
size_t scanDataEnd(const Bytes& jpeg, size_t at) {
    // The loop stops one byte short of the end so that jpeg[at + 1] stays in range; with no marker
    // found, the data runs to the end of the file.
    for (; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF) continue;
        const uint8_t next = jpeg[at + 1];
        if (next != 0 && (next < 0xD0 || next > 0xD7)) return at;
    }
    return jpeg.size();
}

}  // namespace

// Walks the markers from just after the start of image. Segments other than a start of scan are
// skipped by their length, and a scan runs from its 0xDA marker to the end of its entropy data.
// For the scan numbered index (from 0), the output is the file up to that scan's end, then the
// whole scan, header and data, repeated times more, then the rest. An index past the last scan, or
// a byte other than 0xFF where a marker should be, gives an empty result.
Bytes repeatScan(const Bytes& jpeg, size_t index, int times) {
    size_t at = 2;  // past the start of image
    size_t scan = 0;
    while (at + 1 < jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        if (marker == 0xD9) break;  // end of image
        const size_t end = segmentEnd(jpeg, at);
        if (marker != 0xDA) {
            at = end;
            continue;
        }
        const size_t dataEnd = scanDataEnd(jpeg, end);
        if (scan++ == index) {
            Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(dataEnd));
            for (int i = 0; i < times; ++i) {
                out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                           jpeg.begin() + static_cast<std::ptrdiff_t>(dataEnd));
            }
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(dataEnd), jpeg.end());
            return out;
        }
        at = dataEnd;
    }
    return {};
}

Bytes busyRgb(int width, int height) {
    Bytes rgb;
    rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // Red ramps with x, green with y, and blue repeats along diagonals. A generator
                // seeded with 1 adds -16 to 15 to each value (noise >> 27 is 0 to 31), and the sum
                // is clamped to 0..255, so the same size always gives the same bytes.
                const int base = c == 0 ? x * 255 / width : c == 1 ? y * 255 / height : (x + y) % 256;
                rgb.push_back(static_cast<uint8_t>(std::clamp(base + static_cast<int>(noise >> 27) - 16, 0, 255)));
            }
        }
    }
    return rgb;
}

Bytes makeWebp(int width, int height, bool alpha, const Bytes& pixels) {
    uint8_t* output = nullptr;
    // Lossless in both cases; the stride is width * 4 with alpha and width * 3 without, so the
    // pixels must be tightly packed. A size of 0 gives an empty vector.
    const size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// A progressive JPEG cut short: the headers of a width x height three-component picture, the
// header of its first DC scan, then 16 zero bytes of data and no end marker. Width and height are
// written as two bytes each, so each must fit in 16 bits.
Bytes progressiveJpegHeader(int width, int height) {
    const auto hi = [](int v) { return static_cast<uint8_t>(v >> 8); };
    const auto lo = [](int v) { return static_cast<uint8_t>(v); };
    Bytes out = {0xFF, 0xD8};  // start of image
    const Bytes quantisation = {0xFF, 0xDB, 0, 67, 0};  // table 0, every step 1
    out.insert(out.end(), quantisation.begin(), quantisation.end());
    // The 64 table entries follow the 5 bytes above, which makes the segment length 67 = 2 + 1 +
    // 64.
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

// Bits packed from the highest of each byte down, with a 0 stuffed after every 0xFF, as JPEG entropy
// data is; the last byte is padded with ones.
struct JpegBitWriter {
    Bytes bytes;
    int bits = 0;
    int used = 0;
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bits = (bits << 1) | static_cast<int>((value >> i) & 1u);
            if (++used == 8) flushByte();
        }
    }
    void flushByte() {
        bytes.push_back(static_cast<uint8_t>(bits));
        if (bits == 0xFF) bytes.push_back(0);
        bits = 0;
        used = 0;
    }
    Bytes finish() {
        while (used != 0) put(1, 1);
        return bytes;
    }
};

void putSegment(Bytes& out, uint8_t marker, const Bytes& body) {
    // The length field covers its own two bytes and the body but not the marker, so a 9-byte body
    // is written with length 11.
    const size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

// A one-component progressive JPEG in which every scan codes only zeros. It is cheap to build at
// any size, because a DC scan takes one bit a block and any other scan one 15-bit code per 32767
// blocks.
Bytes greyProgressiveJpeg(int width, int height, const std::vector<JpegScan>& scans) {
    const auto hi = [](int v) { return static_cast<uint8_t>(v >> 8); };
    const auto lo = [](int v) { return static_cast<uint8_t>(v); };
    Bytes out = {0xFF, 0xD8};
    Bytes quantisation = {0};  // table 0, every step 1
    quantisation.insert(quantisation.end(), 64, 1);
    putSegment(out, 0xDB, quantisation);
    putSegment(out, 0xC2, {8, hi(height), lo(height), hi(width), lo(width), 1, 1, 0x11, 0});
    // DC table 0: one code, "0", for a difference of 0. AC table 0: one code, "0", for a run of
    // 2^14 end-of-bands and 14 more bits (all ones: 32767 blocks).
    Bytes tables = {0x00, 1};
    tables.insert(tables.end(), 15, 0);
    tables.push_back(0x00);
    tables.insert(tables.end(), {0x10, 1});
    tables.insert(tables.end(), 15, 0);
    tables.push_back(0xE0);
    putSegment(out, 0xC4, tables);
    // Blocks are 8 x 8, with partial blocks rounded up: 100 x 50 gives 13 * 7 = 91 blocks.
    const size_t blocks = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>((height + 7) / 8);
    for (const JpegScan& scan : scans) {
        putSegment(out, 0xDA,
                   {1, 1, 0x00, static_cast<uint8_t>(scan.ss), static_cast<uint8_t>(scan.se),
                    static_cast<uint8_t>((scan.ah << 4) | scan.al)});
        JpegBitWriter bits;
        if (scan.ss == 0) {
            // A first DC scan codes a zero difference a block, a refinement one bit a block.
            for (size_t i = 0; i < blocks; ++i) bits.put(0, 1);
        } else {
            // Each code covers up to 32767 blocks, so 91 blocks need one code, and 70000 need
            // three (runs starting at 0, 32767 and 65534).
            for (size_t run = 0; run < blocks; run += 32767) bits.put(0x3FFF, 15);
        }
        const Bytes data = bits.finish();
        out.insert(out.end(), data.begin(), data.end());
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::vector<JpegScan> repeatedRefinementScans(int repeats) {
    // Three base scans, then repeats more copies of the last one, for 3 + repeats scans in all.
    std::vector<JpegScan> scans = {{0, 0, 0, 0}, {1, 63, 0, 1}, {1, 63, 1, 0}};
    for (int i = 0; i < repeats; ++i) scans.push_back({1, 63, 1, 0});
    return scans;
}

// First four 1024 x 768 files that libjpeg makes, then one file whose first DC scan is repeated
// most times and one repeated most + 1 times; the last field is true only for the most case.
std::vector<JpegScanWorkCase> jpegScanWorkCases(int64_t pixelsMax) {
    const std::vector<ColourJpegScan> componentScans = {{{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}};
    const auto flat = [](int width, int height) { return Bytes(static_cast<size_t>(width) * height * 3, 120); };
    std::vector<JpegScanWorkCase> cases = {
        {"libjpeg's progression", makeProgressiveJpeg(1024, 768, flat(1024, 768)), 1024, 768, true},
        {"libjpeg's progression, colour halved", makeProgressiveJpeg(1024, 768, flat(1024, 768), true), 1024, 768,
         true},
        {"one sequential scan", makeJpeg(1024, 768, false, flat(1024, 768)), 1024, 768, true},
        {"a sequential scan a component", scriptedJpeg(1024, 768, flat(1024, 768), false, componentScans), 1024, 768,
         true},
    };
    const auto largestSide = static_cast<int>(std::sqrt(static_cast<double>(pixelsMax)));
    const int64_t samplesMax = JpegScanWork::SAMPLES_PER_PIXEL * pixelsMax;
    // The file codes 6 samples a pixel of its picture (a component coded once over the whole picture is
    // one), each copy of its DC scan 3 more.
    const int side = largestSide * 3 / 8;
    const int most = static_cast<int>((samplesMax / (int64_t{side} * side) - 6) / 3);
    const Bytes firsts =
        scriptedJpeg(side, side, flat(side, side), true,
                     {{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}});
    for (const int times : {most, most + 1}) {
        cases.push_back({"the DC first scan " + std::to_string(times) + " times more", repeatScan(firsts, 0, times),
                         side, side, times == most});
    }
    return cases;
}

// A grey 8-bit PNG whose zlib data inflates to the width x height rows (each a filter byte and
// width bytes of 0x80), followed by surplusMiB MiB of zeros. With cut, as many bytes are removed
// from the end of the file as half the stream after the rows.
Bytes surplusPng(int width, int height, size_t surplusMiB, bool cut) {
    constexpr size_t kMiB = 1024 * 1024;
    Bytes rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // no filter
        rows.insert(rows.end(), static_cast<size_t>(width), 0x80);
    }
    const Bytes zeros(kMiB, 0);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes buffer(2 * kMiB);
    auto deflated = [&](const Bytes& in) {
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = buffer.data();
        z.avail_out = static_cast<uInt>(buffer.size());
        // A full flush forgets the history: what follows refers to nothing before it.
        deflate(&z, Z_FULL_FLUSH);
        return Bytes(buffer.data(), z.next_out);
    };
    Bytes stream = deflated(rows);
    const size_t rowsEnd = stream.size();
    // One MiB of zeros compressed once stands for every MiB of the surplus.
    const Bytes block = deflated(zeros);
    deflateEnd(&z);
    // The Adler-32 of all the inflated data is built without inflating it: the checksum of the
    // rows, combined once per surplus MiB with the checksum of one MiB of zeros.
    uLong adler = adler32(adler32(0, nullptr, 0), rows.data(), static_cast<uInt>(rows.size()));
    const uLong zerosAdler = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    for (size_t i = 0; i < surplusMiB; ++i) {
        stream.insert(stream.end(), block.begin(), block.end());
        adler = adler32_combine(adler, zerosAdler, static_cast<z_off_t>(kMiB));
    }
    stream.insert(stream.end(), {0x03, 0x00});  // a last, empty block
    // The Adler-32 trailer, big-endian, closes the zlib stream whose header came with the first
    // deflate output.
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<uint8_t>(adler >> shift));

    auto chunk = [](Bytes& out, const char* type, const uint8_t* data, size_t length) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(length >> shift));
        const size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data, data + length);
        // The CRC covers the type and the data but not the length field.
        const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(length + 4));
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(crc >> shift));
    };
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const uint8_t header[13] = {static_cast<uint8_t>(width >> 24),
                                static_cast<uint8_t>(width >> 16),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(width),
                                static_cast<uint8_t>(height >> 24),
                                static_cast<uint8_t>(height >> 16),
                                static_cast<uint8_t>(height >> 8),
                                static_cast<uint8_t>(height),
                                8,
                                0,
                                0,
                                0,
                                0};  // 8-bit grey, not interlaced
    chunk(out, "IHDR", header, sizeof(header));
    // The stream is split into IDAT chunks of at most one MiB each; a decoder joins them back
    // together.
    for (size_t at = 0; at < stream.size(); at += kMiB) {
        chunk(out, "IDAT", stream.data() + at, std::min(kMiB, stream.size() - at));
    }
    chunk(out, "IEND", nullptr, 0);
    if (cut) out.resize(out.size() - (stream.size() - rowsEnd) / 2);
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

// A lossless WebP in which every pixel decodes to the same colour whatever the size, with nothing
// after the codes, since one-symbol codes read no bits. Width and height are stored minus 1 in 14
// bits, so each must be 1 to 16384.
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
    // The payload is padded to an even length as RIFF chunks are, while the chunk length written
    // stays the unpadded size.
    if (payload.size() % 2 != 0) payload.push_back(0);
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
    putLE32(out, 16, static_cast<uint32_t>(bits.bytes.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    // The RIFF size counts everything after its own 8 bytes of tag and size.
    putLE32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

std::string base64(const Bytes& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Each 3 bytes make 4 characters; a remainder of 1 or 2 bytes is padded with "==" or "=".
    // Example: 4 bytes give 4 + 4 = 8 characters.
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
    // windowBits 31 is 15 plus 16, which asks zlib for a gzip wrapper instead of a zlib one.
    deflateInit2(&s, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a margin is the room given to a single Z_FINISH call; the output is then
    // cut to total_out.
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
    // compress writes a zlib stream, and packedSize comes back as its real length, which the copy
    // below uses.
    uLongf packedSize = compressBound(data.size());
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, data.data(), data.size());
    // A 12-byte fixed head, then the uncompressed size big-endian, then the zlib data.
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
    // Writes little-endian into bytes that already exist, so b must hold at least at + 4 bytes.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes pvr3Header(uint64_t format, int width, int height, int mipmaps, uint32_t flags, uint32_t metadata) {
    // 52 zeroed bytes with fields written at fixed offsets; the 64-bit format goes in as two
    // little-endian halves, low half first.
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
    // The four sizes are written big-endian in 16 bits each, encoded sizes first.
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
