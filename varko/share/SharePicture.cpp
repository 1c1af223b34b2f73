#include "varko/share/SharePicture.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <png.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/JpegScanWork.h"

namespace varko {

namespace {

bool fits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= SharePicture::kMaxPixels / height;
}

std::shared_ptr<SharePicture> blank(int width, int height) {
    auto picture = std::make_shared<SharePicture>();
    picture->width = width;
    picture->height = height;
    picture->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    return picture;
}

struct PngInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t offset;
    png_uint_32 height;  // 0 until the rows are read
    bool interlaced;
    bool rowsComplete;
};

// Once the last row is in, libpng goes on inflating the rest of the compressed stream to its end,
// which may be gigabytes of padding behind a small file: the first read it asks for then stops it,
// and the picture keeps the rows it has.
void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    const bool rowsComplete = input->height != 0 &&
        (input->interlaced ? png_get_current_pass_number(png) >= 7 : png_get_current_row_number(png) >= input->height);
    if (rowsComplete) {
        input->rowsComplete = true;
        png_error(png, "every row read");
    }
    if (length > input->size - input->offset) png_error(png, "the file ends early");
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietPngWarning(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame across the jump: the picture is made by the caller.
bool readPng(const unsigned char* data, std::size_t size, std::shared_ptr<SharePicture>& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, quietPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngInput input{data, size, 0, 0, false, false};
    // Set after setjmp and read after a longjmp: must not live in a register.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!input.rowsComplete) out.reset();
        return input.rowsComplete;
    }
    png_set_read_fn(png, &input, readPngBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!fits(width, height)) png_error(png, "too large");
    input.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // Eight-bit RGBA in sRGB whatever the file holds; a file's own gamma is converted.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4u;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    out = blank(static_cast<int>(width), static_cast<int>(height));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (rows == nullptr) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out->rgba.data() + stride * y;
    input.height = height;
    png_read_image(png, rows);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void onJpegError(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    std::longjmp(failure->jump, 1);
}

void quietJpegMessage(j_common_ptr) {}

// A scan that refines what no earlier scan left to refine only warns; repeating one makes the reader
// walk the whole picture again for a few bytes each time: refused like an error.
void onJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_BOGUS_PROGRESSION) onJpegError(info);
    if (level < 0) info->err->num_warnings++;
}

// The most scans a picture may have: encoders' progressions use a few dozen at most, and every scan
// costs its set-up however small the picture. What the scans of a large picture cost is bounded by
// their work (JpegScanWork).
constexpr int kJpegScansMax = 100;

// libjpeg's progress monitor, with what it counts.
struct JpegProgress {
    jpeg_progress_mgr manager;
    dk::JpegScanWork work;
};

void onJpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    const auto& decompress = *reinterpret_cast<j_decompress_ptr>(info);
    if (decompress.input_scan_number > kJpegScansMax ||
        !reinterpret_cast<JpegProgress*>(info->progress)->work.admit(decompress)) {
        onJpegError(info);
    }
}

// libjpeg's own memory: a progressive file keeps every coefficient until its last scan, two bytes a
// sample; three samples a pixel of the largest picture taken fit, with room for the library's tables.
// No picture within kMaxPixels comes near it (under seven bytes a pixel, blocks' padding included): a
// second line, should the library ever want more for a picture it is handed.
constexpr long kJpegMemoryMax = static_cast<long>(SharePicture::kMaxPixels) * 8;

// Nothing with a destructor lives in this frame across the jump: the picture is made by the caller.
bool readJpeg(const unsigned char* data, std::size_t size, std::shared_ptr<SharePicture>& out) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onJpegError;
    failure.manager.output_message = quietJpegMessage;
    failure.manager.emit_message = onJpegMessage;
    JpegProgress progress{{}, dk::JpegScanWork(SharePicture::kMaxPixels)};
    progress.manager.progress_monitor = onJpegProgress;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        out.reset();
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemoryMax;
    info.progress = &progress.manager;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !fits(info.image_width, info.image_height) ||
        !dk::JpegScanWork::codingAdmitted(info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out = blank(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4u;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgba.data() + stride * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    }
    const bool whole = info.output_scanline == info.output_height;
    if (whole) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    if (!whole) out.reset();
    return whole;
}

std::shared_ptr<SharePicture> decodeWebp(const unsigned char* data, std::size_t size) {
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(data, size, &width, &height) || !fits(width, height)) return nullptr;
    auto picture = blank(width, height);
    if (WebPDecodeRGBAInto(data, size, picture->rgba.data(), picture->rgba.size(), width * 4) == nullptr) {
        return nullptr;
    }
    return picture;
}

}  // namespace

std::shared_ptr<SharePicture> SharePicture::decode(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size < 12) return nullptr;
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(data, kPng, sizeof(kPng)) == 0) {
        std::shared_ptr<SharePicture> picture;
        return readPng(data, size, picture) ? picture : nullptr;
    }
    if (data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        std::shared_ptr<SharePicture> picture;
        return readJpeg(data, size, picture) ? picture : nullptr;
    }
    if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) return decodeWebp(data, size);
    return nullptr;
}

std::vector<unsigned char> SharePicture::encodePng() const {
    if (!fits(width, height) ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<unsigned char> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    file.resize(size);
    return file;
}

}  // namespace varko
