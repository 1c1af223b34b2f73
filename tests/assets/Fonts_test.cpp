// Both fonts of res/fonts open in FreeType and draw the game's name and the CJK sample.
#include "tests/assets/GameData.h"
#include "tests/support/TestPaths.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

using namespace gamedata;

namespace {

// Decodes UTF-8 text into code points (the samples are valid UTF-8).
std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte alone sets the sequence length (below 0x80 one byte, below 0xE0 two, below
        // 0xF0 three, else four); continuation bytes are not checked.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps only the lead byte's payload bits: for n = 3 it is 0xFF >> 4 = 0x0F, so
        // four bits, and the two continuations then add six bits each.
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

struct Canvas {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;
};

// Draws the text on one baseline and returns the pixels; every glyph must exist in the face.
Canvas render(FT_Face face, const std::string& text, int pixelSize) {
    Canvas c;
    // Sizing allows two ems per code point plus one em of margin: "Dunkora" at 48 px gives 48 * 7
    // * 2 + 48 = 720 by 96.
    c.height = pixelSize * 2;
    c.width = pixelSize * int(codePoints(text).size()) * 2 + pixelSize;
    c.grey.assign(size_t(c.width) * c.height, 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, pixelSize), 0);
    // At 48 px the pen starts at x = 24 and the baseline sits at y = 72, leaving 1.5 em above it
    // for ascenders and half an em below.
    int penX = pixelSize / 2;
    const int baseline = pixelSize * 3 / 2;
    for (char32_t cp : codePoints(text)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        EXPECT_NE(glyph, 0u) << "no glyph for U+" << std::hex << uint32_t(cp);
        EXPECT_EQ(FT_Load_Glyph(face, glyph, FT_LOAD_RENDER), 0);
        const FT_Bitmap& bm = face->glyph->bitmap;
        int inked = 0;
        for (unsigned y = 0; y < bm.rows; ++y) {
            for (unsigned x = 0; x < bm.width; ++x) {
                // Rows are `pitch` bytes apart, which need not equal the bitmap width.
                const unsigned char v = bm.buffer[y * bm.pitch + x];
                inked += v > 0;
                const int cx = penX + face->glyph->bitmap_left + int(x);
                // `bitmap_top` counts upward from the baseline, so it is subtracted to get a
                // canvas row.
                const int cy = baseline - face->glyph->bitmap_top + int(y);
                // Pixels outside the canvas are dropped, and where glyphs overlap the darker value
                // wins.
                if (cx >= 0 && cx < c.width && cy >= 0 && cy < c.height)
                    c.grey[size_t(cy) * c.width + cx] = std::max(c.grey[size_t(cy) * c.width + cx], v);
            }
        }
        // The ink threshold scales with size: at 48 px a glyph must light more than 24 pixels.
        EXPECT_GT(inked, pixelSize / 2) << "glyph U+" << std::hex << uint32_t(cp) << " drew (almost) nothing";
        // The advance is in 26.6 fixed point, so shifting by 6 gives whole pixels.
        penX += int(face->glyph->advance.x >> 6);
    }
    return c;
}

void writePng(const Canvas& c, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT in a void function only returns from this function; the test carries on.
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any write error, so the structs and file are released before the
    // failure is recorded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "PNG write failed";
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, c.width, c.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is `width` bytes because the image is 8-bit grey with no padding.
    for (int y = 0; y < c.height; ++y) png_write_row(png, c.grey.data() + size_t(y) * c.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

struct FontCase {
    const char* file;
    const char* family;
    std::vector<std::string> samples;
};

// Makes gtest print a parameter as its font file name.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.file; }

class Font : public ::testing::TestWithParam<FontCase> {};

TEST_P(Font, OpensAndRendersItsSamples) {
    const FontCase& fc = GetParam();
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    // Face 0: for the CJK collection that is its first face.
    const std::string path = (resDir() / "fonts" / fc.file).string();
    ASSERT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
    EXPECT_STREQ(face->family_name, fc.family);
    EXPECT_TRUE(face->face_flags & FT_FACE_FLAG_SCALABLE);
    for (const auto& s : fc.samples) {
        SCOPED_TRACE(s);
        Canvas c = render(face, s, 48);
        // The sample's position comes from its address within `samples`, so the CJK font's second
        // sample writes "font_NotoCJK-bold.otf_1.png".
        std::string name = std::string("font_") + fc.file + "_" + std::to_string(&s - fc.samples.data()) + ".png";
        writePng(c, dk::test::outputPath(name));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(ResFonts, Font,
                         ::testing::Values(FontCase{"RussoOne-Regular.ttf", "Russo One", {"Dunkora"}},
                                           FontCase{"NotoCJK-bold.otf", "Noto Sans CJK JP", {"Dunkora", "篮球"}}),
                         [](const ::testing::TestParamInfo<FontCase>& i) {
                             // Names follow the order of the `Values` list, so reordering it
                             // mislabels the cases.
                             return i.index == 0 ? std::string("RussoOne") : std::string("NotoCJK");
                         });

TEST(FontLicence, TheDisplayFontShipsWithItsLicence) {
    const std::string licence = readFile(resDir() / "fonts" / "RussoOne-OFL.txt");
    // Only the licence name is searched for; an unreadable file reads as empty and fails here.
    EXPECT_NE(licence.find("SIL Open Font License"), std::string::npos);
}

}  // namespace
