#include "varko/share/SharePicture.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstring>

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

std::shared_ptr<SharePicture> decodePng(const unsigned char* data, std::size_t size) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
    if (!fits(image.width, image.height)) {
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto picture = blank(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return picture;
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

// libjpeg's own memory: a progressive file keeps every coefficient until its last scan, two bytes a
// sample; three samples a pixel of the largest picture taken fit, with room for the library's tables.
constexpr long kJpegMemoryMax = static_cast<long>(SharePicture::kMaxPixels) * 8;

// Nothing with a destructor lives in this frame across the jump: the picture is made by the caller.
bool readJpeg(const unsigned char* data, std::size_t size, std::shared_ptr<SharePicture>& out) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = onJpegError;
    failure.manager.output_message = quietJpegMessage;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        out.reset();
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJpegMemoryMax;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !fits(info.image_width, info.image_height)) {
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
    if (std::memcmp(data, kPng, sizeof(kPng)) == 0) return decodePng(data, size);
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
