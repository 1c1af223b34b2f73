// Rasterises one picture that is shown outside the sprite sheets (a backdrop, the loading
// picture, the menu still, the tutorial hands) at both resolutions: scale 2 into the
// high-resolution file and scale 1 into the standard one. The output's extension picks the format:
// ".png" (lossless, straight alpha) or ".webp" (lossy colour, lossless alpha: these are large
// painted pictures).
//
// dk_picture SOURCE.svg HD_OUT SD_OUT
// dk_picture SOURCE.svg OUT           one pixel per point, for pictures every device shows at the
//                                     same point size (the game scales them by the content scale)
#include "tools/art/PlistWriter.h"
#include "tools/art/Raster.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace dktools;

namespace {

bool writePicture(const Image& img, const std::string& path) {
    std::vector<uint8_t> bytes;
    const std::string ext = std::filesystem::path(path).extension().string();
    bool ok = false;
    if (ext == ".png")
        ok = encodePng(img, bytes);
    else if (ext == ".webp")
        ok = encodeWebp(img, false, 90.0f, bytes);
    else {
        std::fprintf(stderr, "%s: unknown picture format (use .png or .webp)\n", path.c_str());
        return false;
    }
    if (!ok || !writeFileAtomically(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.svg HD_OUT SD_OUT | SOURCE.svg OUT\n", argv[0]);
        return 2;
    }
    const std::string source = argv[1];
    std::vector<std::pair<double, std::string>> passes;
    if (argc == 4) {
        passes = {{2.0, argv[2]}, {1.0, argv[3]}};
    } else {
        passes = {{1.0, argv[2]}};
    }
    const int count = static_cast<int>(passes.size());
    // Render all before writing any, so a broken source leaves nothing behind.
    std::vector<Image> images(passes.size());
    for (int i = 0; i < count; ++i) {
        std::string error;
        if (!rasterizeSvg(source, passes[i].first, images[i], error)) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(), error.c_str());
            return 1;
        }
        int x, y, w, h;
        if (!opaqueBounds(images[i], x, y, w, h)) {
            std::fprintf(stderr, "%s: the picture is empty\n", source.c_str());
            return 1;
        }
    }
    for (int i = 0; i < count; ++i) {
        bleedColour(images[i], 2);
        if (!writePicture(images[i], passes[i].second)) return 1;
    }
    return 0;
}
