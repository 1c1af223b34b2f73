// Draws a small bitmap font and a character map from a TrueType font we ship, for the engine's
// bitmap-font and character-map tests:
//   <out>/russo.png         one page, white glyphs on transparency, printable ASCII
//   <out>/russo.fnt         its description in the text layout
//   <out>/russo-binary.fnt  the same description in the binary layout
//   <out>/digits.png        a grid of 8 x 2 cells of 24 x 32 pixels: "0" .. "?" (codes 48 .. 63)
//   <out>/digits.plist      the grid's property list
// Usage: bitmap_font_write <font.ttf> <out folder>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Pixel height the page glyphs are rendered at, written as the size in both the text and the
// binary description.
constexpr int kFontSize = 32;
// The page is square, so this one value gives both its width and its height, and scaleW and scaleH
// in both descriptions.
constexpr int kPageSize = 256;
// Gap in pixels between neighbouring glyphs and rows on the page, also written as the horizontal
// and vertical spacing.
constexpr int kSpacing = 1;
constexpr const char* kFace = "Russo One";
constexpr const char* kPage = "russo.png";

// The grid image is 24 × 8 = 192 pixels wide and 32 × 2 = 64 tall; with the first cell at code 48
// ('0'), its 16 cells hold codes 48 to 63.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 32;
constexpr int kColumns = 8;
constexpr int kRows = 2;
constexpr int kFirstCell = '0';

// Pairs tightened by hand when the face carries no kerning of its own (pixels).
struct Pair {
    char first, second;
    int amount;
};
// Used only when the scan of the face's own kerning yields no pair. A negative amount pulls the
// second glyph that many pixels towards the first.
const Pair kFallbackKerning[] = {{'A', 'V', -2}, {'V', 'A', -2}, {'A', 'T', -2}, {'T', 'A', -2},
                                 {'L', 'T', -3}, {'Y', 'o', -2}, {'T', 'o', -2}, {'P', 'A', -1}};

// x and y locate the bitmap on the page; xOffset is the bitmap's left bearing; yOffset is how far
// below the line top, at ascender height, the bitmap starts; xAdvance is in whole pixels.
struct Glyph {
    std::uint32_t id;
    int x, y, width, height;
    int xOffset, yOffset, xAdvance;
};

struct Kerning {
    std::uint32_t first, second;
    int amount;
};

// Pixels are stored row by row, four bytes each, in red, green, blue, alpha order.
struct Image {
    int width, height;
    std::vector<std::uint8_t> rgba;
    // Points outside the image are dropped silently. The colour is always white and alpha keeps
    // the larger of the old and the new value, so overlapping glyph edges never lose coverage.
    void put(int x, int y, std::uint8_t alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = std::max(p[3], alpha);
    }
};

bool writePng(const std::string& path, const Image& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp. That path frees the write structures,
    // closes the file and returns false.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.rgba[std::size_t(y) * image.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Checking the result of fclose makes a failed final flush count as a failed write.
    return std::fclose(file) == 0;
}

bool writeText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    // The file is closed even after a short write. Success requires both a complete write and a
    // clean close.
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// Reads one coverage byte per pixel, with pitch as the row stride. Parts falling outside the image
// are clipped by Image::put.
void blit(Image& image, const FT_Bitmap& bitmap, int left, int top) {
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned col = 0; col < bitmap.width; ++col)
            image.put(left + int(col), top + int(row), bitmap.buffer[row * bitmap.pitch + col]);
}

// Builds the text description in order: info, common, page, chars, then kernings. base is the
// ascender passed in by main. Each line is formatted into a 256-byte buffer.
std::string textForm(const std::vector<Glyph>& glyphs, const std::vector<Kerning>& kernings, int lineHeight, int base) {
    char line[256];
    std::string out;
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=%d,%d\n",
                  kFace, kFontSize, kSpacing, kSpacing);
    out += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", lineHeight,
                  base, kPageSize, kPageSize);
    out += line;
    out += std::string("page id=0 file=\"") + kPage + "\"\n";
    out += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const Glyph& g : glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%u   x=%d   y=%d   width=%d   height=%d   xoffset=%d   yoffset=%d   xadvance=%d   "
                      "page=0  chnl=15\n",
                      g.id, g.x, g.y, g.width, g.height, g.xOffset, g.yOffset, g.xAdvance);
        out += line;
    }
    out += "kernings count=" + std::to_string(kernings.size()) + "\n";
    for (const Kerning& k : kernings) {
        std::snprintf(line, sizeof line, "kerning first=%u  second=%u  amount=%d\n", k.first, k.second, k.amount);
        out += line;
    }
    return out;
}

// Little-endian, low byte first. Negative values come out in two's complement, so an xOffset of -2
// becomes the bytes 0xFE 0xFF.
void put16(std::string& out, int v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// Writes the low 16 bits before the high 16 bits, so the whole value is little-endian.
void put32(std::string& out, std::uint32_t v) {
    put16(out, int(v & 0xFFFF));
    put16(out, int(v >> 16));
}
// Each block is a type byte, a four-byte little-endian body length, then the body.
void block(std::string& out, int type, const std::string& body) {
    out += char(type);
    put32(out, std::uint32_t(body.size()));
    out += body;
}

std::string binaryForm(const std::vector<Glyph>& glyphs, const std::vector<Kerning>& kernings, int lineHeight,
                       int base) {
    // The file starts with the three letters and a format version byte of 3.
    std::string out = "BMF";
    out += char(3);
    std::string info;
    put16(info, kFontSize);
    info += char(0x02);  // unicode
    info += char(0);  // charset
    put16(info, 100);  // stretch
    info += char(1);  // anti-aliasing
    info += std::string(4, '\0');  // padding up, right, down, left
    info += char(kSpacing);
    info += char(kSpacing);
    info += char(0);  // outline
    info += kFace;
    info += '\0';
    block(out, 1, info);
    std::string common;
    put16(common, lineHeight);
    put16(common, base);
    put16(common, kPageSize);
    put16(common, kPageSize);
    put16(common, 1);  // pages
    common += std::string(5, '\0');  // bit field, channels
    block(out, 2, common);
    block(out, 3, std::string(kPage) + '\0');
    std::string chars;
    // Each char record is 20 bytes: a four-byte id, seven 16-bit fields, then a page byte and a
    // channel byte.
    for (const Glyph& g : glyphs) {
        put32(chars, g.id);
        put16(chars, g.x);
        put16(chars, g.y);
        put16(chars, g.width);
        put16(chars, g.height);
        put16(chars, g.xOffset);
        put16(chars, g.yOffset);
        put16(chars, g.xAdvance);
        chars += char(0);  // page
        chars += char(15);  // channels
    }
    block(out, 4, chars);
    std::string pairs;
    // Each kerning record is 10 bytes: two four-byte codes and a 16-bit amount.
    for (const Kerning& k : kernings) {
        put32(pairs, k.first);
        put32(pairs, k.second);
        put16(pairs, k.amount);
    }
    // The binary form leaves out the kerning block when there are no pairs, whereas the text form
    // always writes a kernings count line.
    if (!pairs.empty()) block(out, 5, pairs);
    return out;
}

// Fills the property list's cell size and first code from the same constants that laid out the
// grid.
std::string charMapPlist() {
    char text[512];
    std::snprintf(text, sizeof text,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                  "<plist version=\"1.0\">\n<dict>\n"
                  "  <key>textureFilename</key>\n  <string>digits.png</string>\n"
                  "  <key>itemWidth</key>\n  <integer>%d</integer>\n"
                  "  <key>itemHeight</key>\n  <integer>%d</integer>\n"
                  "  <key>firstChar</key>\n  <integer>%d</integer>\n"
                  "</dict>\n</plist>\n",
                  kCellWidth, kCellHeight, kFirstCell);
    return text;
}

// The returned 1 becomes the process exit status of every failed step in main.
int fail(const char* what) {
    std::fprintf(stderr, "bitmap_font_write: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: bitmap_font_write <font.ttf> <out folder>");
    const std::string out = argv[2];
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) return fail("cannot open the font");
    if (FT_Set_Pixel_Sizes(face, 0, kFontSize)) return fail("cannot size the font");

    // FreeType size metrics are 26.6 fixed point, so shifting right by 6 keeps whole pixels; for
    // example, 1856 becomes 29.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);

    // The page: glyphs in rows, left to right, one pixel apart.
    Image page{kPageSize, kPageSize, std::vector<std::uint8_t>(std::size_t(kPageSize) * kPageSize * 4, 0)};
    std::vector<Glyph> glyphs;
    int penX = 0;
    int penY = 0;
    int rowHeight = 0;
    // Covers codes 32 to 126, which is 95 glyphs including the space. A glyph with an empty bitmap
    // still gets an entry, carrying its advance.
    for (std::uint32_t c = 32; c < 127; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) return fail("cannot render a glyph");
        const FT_GlyphSlot slot = face->glyph;
        const int w = int(slot->bitmap.width);
        const int h = int(slot->bitmap.rows);
        // When a glyph would cross the right edge, a new row starts below the tallest glyph of the
        // current row, plus the spacing.
        if (penX + w > kPageSize) {
            penX = 0;
            penY += rowHeight + kSpacing;
            rowHeight = 0;
        }
        // A glyph that does not fit below the last row stops the run instead of being clipped.
        if (penY + h > kPageSize) return fail("the page is full");
        blit(page, slot->bitmap, penX, penY);
        glyphs.push_back(
            {c, penX, penY, w, h, slot->bitmap_left, ascender - slot->bitmap_top, int(slot->advance.x >> 6)});
        penX += w + kSpacing;
        rowHeight = std::max(rowHeight, h);
    }

    std::vector<Kerning> kernings;
    if (FT_HAS_KERNING(face)) {
        // The scan starts at 33, so the space never takes part. That gives 94 × 94 = 8836 lookups,
        // and only amounts that are non-zero in whole pixels are kept; a delta.x of -128 becomes
        // -2.
        for (std::uint32_t a = 33; a < 127; ++a) {
            for (std::uint32_t b = 33; b < 127; ++b) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT,
                                   &delta) == 0 &&
                    (delta.x >> 6) != 0)
                    kernings.push_back({a, b, int(delta.x >> 6)});
            }
        }
    }
    // This also applies when the face has kerning but every amount rounds to zero pixels.
    if (kernings.empty())
        for (const Pair& p : kFallbackKerning)
            kernings.push_back({std::uint32_t(p.first), std::uint32_t(p.second), p.amount});

    // The character map: each character centred in its cell.
    Image grid{kCellWidth * kColumns, kCellHeight * kRows,
               std::vector<std::uint8_t>(std::size_t(kCellWidth) * kColumns * kCellHeight * kRows * 4, 0)};
    // The grid is drawn at 28 pixels, smaller than the 32-pixel cell height. The page's ascender
    // and line height were read before this resize, so they keep their 32-pixel values.
    if (FT_Set_Pixel_Sizes(face, 0, 28)) return fail("cannot size the font");
    const int gridAscender = int(face->size->metrics.ascender >> 6);
    for (int i = 0; i < kColumns * kRows; ++i) {
        if (FT_Load_Char(face, FT_ULong(kFirstCell + i), FT_LOAD_RENDER)) return fail("cannot render a cell");
        const FT_GlyphSlot slot = face->glyph;
        // Cells fill a row left to right before moving down. For example, i = 9, which is '9',
        // lands at cellX 24 and cellY 32.
        const int cellX = (i % kColumns) * kCellWidth;
        const int cellY = (i / kColumns) * kCellHeight;
        // Centres the glyph horizontally, with integer division. A glyph wider than 24 pixels
        // starts left of the cell and is clipped by the check below.
        const int left = cellX + (kCellWidth - int(slot->bitmap.width)) / 2;
        // Places the baseline a 2-pixel margin plus gridAscender below the cell top.
        const int top = cellY + 2 + gridAscender - slot->bitmap_top;
        // Clipped to the cell: nothing bleeds into a neighbour.
        for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            for (unsigned col = 0; col < slot->bitmap.width; ++col) {
                const int x = left + int(col);
                const int y = top + int(row);
                if (x >= cellX && x < cellX + kCellWidth && y >= cellY && y < cellY + kCellHeight)
                    grid.put(x, y, slot->bitmap.buffer[row * slot->bitmap.pitch + col]);
            }
    }
    // The rendered pixels already live in the two images, so the face and library can be released
    // before any file is written.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // The files are written in this order, and the first failure skips the rest; files already
    // written stay in place.
    if (!writePng(out + "/" + kPage, page) ||
        !writeText(out + "/russo.fnt", textForm(glyphs, kernings, lineHeight, ascender)) ||
        !writeText(out + "/russo-binary.fnt", binaryForm(glyphs, kernings, lineHeight, ascender)) ||
        !writePng(out + "/digits.png", grid) || !writeText(out + "/digits.plist", charMapPlist()))
        return fail("cannot write the output");
    return 0;
}
