// Arbitrary bytes as a font file: a face that cannot be read gives no font; a face that can must
// hand out glyphs that fit a page, copy them into one (plain, outlined and as distance fields)
// without leaving it, and answer kerning for every letter.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Rect.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFreeType.h"

namespace {

// Every glyph must be at most this many pixels wide and high, and the shared page is this many
// pixels square.
constexpr long kSide = dk::FontAtlas::CacheTextureWidth;

// Built once per process from the process id; the exit handler calls this again, which then
// returns the same static path, so the file is removed at exit.
const std::string& fontPath() {
    static const std::string path = [] {
        std::string p = "/tmp/dk_font_face_fuzz_" + std::to_string(getpid()) + ".ttf";
        std::atexit([] { unlink(fontPath().c_str()); });
        return p;
    }();
    return path;
}

bool writeFont(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(fontPath().c_str(), "wb");
    if (!f) return false;
    // An empty input writes nothing and still counts as written, so the empty file reaches the
    // font reader.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void exercise(dk::FontFreeType* font, const std::vector<uint32_t>& codes, std::vector<unsigned char>& page) {
    // Outlined glyph bitmaps hold two bytes per pixel, so the read loop below covers width *
    // height * 2 bytes.
    const int bytesPerPixel = font->getOutlineSize() > 0 ? 2 : 1;
    // The distance field pads each side by the spread, so a 250-wide glyph with spread 2s fits
    // only if 250 + 2s stays within kSide; renderGlyphAt must report exactly that.
    const int spread = font->isDistanceFieldEnabled() ? 2 * dk::FontFreeType::DistanceMapSpread : 0;
    for (uint32_t code : codes) {
        long width = -1, height = -1;
        dk::Rect rect;
        int advance = 0;
        const unsigned char* bitmap = font->getGlyphBitmap(code, width, height, rect, advance);
        if (!bitmap) continue;
        if (width <= 0 || height <= 0 || width > kSide || height > kSide) std::abort();
        volatile unsigned sum = 0;
        // Reading every reported byte lets the sanitizers catch a bitmap shorter than its size.
        for (long i = 0; i < width * height * bytesPerPixel; ++i) sum = sum + bitmap[i];
        const bool fits = width + spread <= kSide && height + spread <= kSide;
        if (font->renderGlyphAt(page.data(), 0, 0, bitmap, width, height) != fits) std::abort();
    }
    std::u32string text;
    for (uint32_t code : codes) text.push_back(char32_t(code));
    int count = -1;
    std::unique_ptr<int[]> kernings = font->getKerningArray(text, count);
    // A kerning array, when one is given, has one entry per character of the text.
    if (kernings && count != int(text.size())) std::abort();
    (void)font->getAscender();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!writeFont(data, size)) return 0;
    // A few fixed characters, and two the input picks.
    std::vector<uint32_t> codes = {'A', 'g', ' ', 0x4E16};
    if (size >= 4) {
        codes.push_back(data[size - 1]);
        // Little-endian from the last bytes: data[size - 2] = 0x4E and data[size - 3] = 0x16 give
        // 0x4E16.
        codes.push_back(uint32_t(data[size - 2]) << 8 | data[size - 3]);
    }
    // Two bytes per pixel so outlined glyphs fit; reused by every style and every input.
    std::vector<unsigned char> page(size_t(kSide) * kSide * 2);
    struct Style {
        float size;
        bool distanceField;
        float outline;
    };
    for (const Style& style : {Style{24, false, 0}, Style{12, true, 0}, Style{20, false, 1}}) {
        auto font = dk::RefPtr<dk::FontFreeType>::adopt(dk::FontFreeType::create(
            fontPath(), style.size, dk::GlyphSet::ON_DEMAND, nullptr, style.distanceField, style.outline));
        // A face that cannot be read gives no font, and that style is skipped.
        if (!font) continue;
        exercise(font, codes, page);
    }
    return 0;
}
