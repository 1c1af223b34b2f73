#pragma once
// A picture to share, decoded to straight (not premultiplied) RGBA: read from the bytes of a PNG,
// JPEG or WebP file, and written out again as PNG. Any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varko {

struct SharePicture {
    // Larger pictures are refused before their pixels are allocated.
    static constexpr std::int64_t kMaxPixels = 4096 * 4096;

    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width x height x 4 bytes, rows from the top

    // Null for anything that is not a whole PNG, JPEG or WebP picture within kMaxPixels.
    static std::shared_ptr<SharePicture> decode(const unsigned char* data, std::size_t size);
    // The picture as a PNG file; empty when it cannot be encoded.
    std::vector<unsigned char> encodePng() const;
};

}  // namespace varko
