// Arbitrary bytes as the answer for the promotional picture: the declared size is read without
// reading past the bytes, and a picture is used only when it and its header fit the limits.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/renderer/images/Image.h"
#include "game/services/PromoPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    const bool declared = PromoPictureReader::readDeclaredSize(data, size, width, height);
    const std::vector<char> body(data, data + size);
    const dk::RefPtr<dk::Image> image = PromoPictureReader::read(true, 200, body);
    if (!image) return 0;
    if (!declared || width <= 0 || height <= 0 || width > PromoPictureReader::kMaxSide ||
        height > PromoPictureReader::kMaxSide) {
        std::abort();
    }
    if (image->getWidth() <= 0 || image->getHeight() <= 0 || image->getWidth() > PromoPictureReader::kMaxSide ||
        image->getHeight() > PromoPictureReader::kMaxSide) {
        std::abort();
    }
    volatile uint8_t sum = 0;
    const unsigned char* pixels = image->getData();
    for (int64_t i = 0; pixels != nullptr && i < image->getDataLen(); ++i) sum = sum + pixels[i];
    return 0;
}
