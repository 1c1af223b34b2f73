// Arbitrary bytes as a share's picture source (a setting) or as the picture a source led to (a web
// answer or a file): the source is sorted without leaving its folder, and a picture is taken only
// whole, within its size limit, and written back as a PNG that reads the same. The first byte picks
// which.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "varko/share/SharePicture.h"
#include "varko/share/SharePictureSource.h"

namespace {

bool hasParentPart(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

void checkSource(const std::string& text) {
    using Kind = varko::SharePictureSource::Kind;
    const varko::SharePictureSource source = varko::SharePictureSource::classify(text);
    switch (source.kind) {
        case Kind::none:
            if (!text.empty()) std::abort();
            break;
        case Kind::web:
            if (source.location.size() <= 8 || source.location.find('\0') != std::string::npos) std::abort();
            break;
        case Kind::resource:
        case Kind::file:
            if (source.location.empty() || hasParentPart(source.location) ||
                source.location.find('\0') != std::string::npos) {
                std::abort();
            }
            if (source.kind == Kind::file && source.location.front() != '/') std::abort();
            break;
        case Kind::refused:
            if (source.reason.empty()) std::abort();
            break;
    }
}

void checkPicture(const uint8_t* data, size_t size) {
    const auto picture = varko::SharePicture::decode(data, size);
    if (!picture) return;
    if (picture->width <= 0 || picture->height <= 0 ||
        std::int64_t(picture->width) * picture->height > varko::SharePicture::kMaxPixels ||
        picture->rgba.size() != std::size_t(picture->width) * std::size_t(picture->height) * 4u) {
        std::abort();
    }
    const std::vector<unsigned char> png = picture->encodePng();
    const auto again = varko::SharePicture::decode(png.data(), png.size());
    if (!again || again->rgba != picture->rgba) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        checkSource(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } else {
        checkPicture(data + 1, size - 1);
    }
    return 0;
}
