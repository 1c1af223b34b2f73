// Arbitrary bytes as a downloaded picture: only PNG, JPEG and WebP decode, within the pixel budget,
// and a decoded image owns exactly the pixels it reports.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/renderer/images/Image.h"
#include "game/match/support/XJNetworkUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> body(data, data + size);
    const dk::RefPtr<dk::Image> image = XJNetworkUtils::decodeImage(body);
    if (!image) return 0;
    const dk::Image::Format format = image->getFileType();
    if (format != dk::Image::Format::PNG && format != dk::Image::Format::JPG && format != dk::Image::Format::WEBP) {
        std::abort();
    }
    if (image->getWidth() <= 0 || image->getHeight() <= 0) std::abort();
    if (int64_t{image->getWidth()} * image->getHeight() > dk::Image::PIXELS_MAX) std::abort();
    volatile uint8_t sum = 0;
    const unsigned char* pixels = image->getData();
    for (int64_t i = 0; pixels != nullptr && i < image->getDataLen(); ++i) sum = sum + pixels[i];
    return 0;
}
