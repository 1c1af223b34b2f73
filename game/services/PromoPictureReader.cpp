#include "game/services/PromoPictureReader.h"

#include <webp/decode.h>

#include <cctype>
#include <cstring>

#include "engine/renderer/images/Image.h"
#include "game/match/support/XJNetworkUtils.h"

namespace {

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint32_t bigEndian16(const unsigned char* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }

bool report(std::uint64_t width, std::uint64_t height, int& outWidth, int& outHeight) {
    // Anything beyond int is far over any limit; report it as the largest int so callers refuse it.
    constexpr std::uint64_t kLargest = 0x7FFFFFFF;
    outWidth = static_cast<int>(width > kLargest ? kLargest : width);
    outHeight = static_cast<int>(height > kLargest ? kLargest : height);
    return true;
}

// The signature, then IHDR, which must be the first chunk.
bool pngSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    return report(bigEndian32(data + 16), bigEndian32(data + 20), width, height);
}

// Walks the markers up to the first start-of-frame, as the decoder does; a scan or the end of the
// image before it means there is no frame to size.
bool jpegSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    std::size_t at = 2;
    while (at < length) {
        if (data[at] != 0xFF) return false;
        while (at < length && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= length) return false;
        const unsigned char marker = data[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return false;
        if (length - at < 2) return false;
        const std::size_t segment = bigEndian16(data + at);
        if (segment < 2 || segment > length - at) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (segment < 7) return false;
            return report(bigEndian16(data + at + 5), bigEndian16(data + at + 3), width, height);
        }
        at += segment;
    }
    return false;
}

bool webpSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    if (length < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0) return false;
    return WebPGetInfo(data, length, &width, &height) != 0;
}

}  // namespace

bool PromoPictureReader::isAllowedAddress(const std::string& url) {
    static const char kScheme[] = "https://";
    const std::size_t n = sizeof(kScheme) - 1;
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    }
    return true;
}

bool PromoPictureReader::readDeclaredSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    if (data == nullptr) return false;
    return pngSize(data, length, width, height) || jpegSize(data, length, width, height) ||
        webpSize(data, length, width, height);
}

dk::RefPtr<dk::Image> PromoPictureReader::read(bool succeeded, std::int64_t status, const std::vector<char>& body) {
    if (!succeeded || status < 200 || status > 299) return nullptr;
    if (body.empty() || body.size() > kMaxBytes) return nullptr;
    int width = 0;
    int height = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.data());
    if (!readDeclaredSize(bytes, body.size(), width, height)) return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    auto image = XJNetworkUtils::decodeImage(body);
    // The decoder reads the header itself: should it ever disagree, its own answer must fit too.
    if (image && (image->getWidth() > kMaxSide || image->getHeight() > kMaxSide)) return nullptr;
    return image;
}
