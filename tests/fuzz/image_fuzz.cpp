// Arbitrary bytes through the image reader and the texture-header reader: every format's header
// checks must hold, a decoded image must own exactly the bytes it reports, and no picture larger than
// the pixel budget gets through.
#include <cstdint>
#include <cstdlib>

#include "engine/renderer/images/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header alone: whatever it announces must be a texture the reader could hold.
    dk::Image::TextureHeader header;
    if (dk::Image::readTextureHeader(data, size, header) &&
        (header.width <= 0 || header.height <= 0 || int64_t{header.width} * header.height > dk::Image::PIXELS_MAX)) {
        std::abort();
    }
    dk::Image image;
    if (image.initWithImageData(data, static_cast<int64_t>(size))) {
        volatile uint8_t sum = 0;
        const unsigned char* pixels = image.getData();
        for (int64_t i = 0; pixels != nullptr && i < image.getDataLen(); ++i) sum = sum + pixels[i];
        for (int level = 0; level < image.getNumberOfMipmaps(); ++level) {
            const dk::MipmapInfo& info = image.getMipmaps()[level];
            for (int i = 0; i < info.len; ++i) sum = sum + info.address[i];
        }
        if (image.getWidth() <= 0 || image.getHeight() <= 0) std::abort();
        if (int64_t{image.getWidth()} * image.getHeight() > dk::Image::PIXELS_MAX) std::abort();
    }
    return 0;
}
