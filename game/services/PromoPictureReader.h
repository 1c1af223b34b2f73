#pragma once
// What a download must be before the promotional picture uses it: an https address, a 2xx answer,
// a PNG, JPEG or WebP body of at most 4 MiB, at most 4096 pixels on each side. The size a header
// declares is checked before anything is decoded, so a small file cannot ask for a huge buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"

namespace dk {
class Image;
}

class PromoPictureReader {
public:
    static constexpr std::size_t kMaxBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxSide = 4096;

    // "https://" (any case) followed by something.
    static bool isAllowedAddress(const std::string& url);

    // The width and height the PNG, JPEG or WebP header declares; false for anything else or a
    // header cut short.
    static bool readDeclaredSize(const unsigned char* data, std::size_t length, int& width, int& height);

    // The decoded picture from an answer, or null: the exchange failed, the status is not 2xx, the
    // body is empty, too large, not a picture, declares or decodes to a side over kMaxSide.
    static dk::RefPtr<dk::Image> read(bool succeeded, std::int64_t status, const std::vector<char>& body);
};
