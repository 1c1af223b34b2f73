// Packs one sprite sheet: every SVG given becomes a trimmed frame named after the file
// ("ball8.svg" -> "ball8.png"; a file whose name already ends in an image extension keeps it:
// "cup_gold.jpg.svg" -> "cup_gold.jpg"), packed with 2 px of padding (shelves in the smallest
// power-of-two square or 2:1 rectangle they fit, then the texture cut down to what they use),
// written as <name>.pvr.dkz (the texture the game loads: premultiplied RGBA 8888 in a PVR file inside
// the engine's container, packed with zstd, so it decodes at memory speed), <name>.webp (the same
// pixels, lossless, for tools and tests) and <name>.plist (frame dictionaries of format 2) once per
// resolution: scale 2 into the high-resolution folder and scale 1 into the standard one.
// Both resolutions keep the same part of each picture (the trim box is worked out in points from
// both renderings), so a high-resolution frame is exactly twice its standard one.
//
// dk_sheet_pack [--preview PNG] [--contact PNG] NAME HD_DIR SD_DIR FRAME.svg...
//   --preview  the high-resolution texture over a checkerboard
//   --contact  every frame at design size with its name, for a person to look at
#include "tools/art/Contact.h"
#include "tools/art/PlistWriter.h"
#include "tools/art/Raster.h"

#include "engine/core/base/ZipUtils.h"

#include <cairo.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace dktools;

namespace {

constexpr int kPadding = 2;
constexpr int kMaxSide = 4096;

struct Frame {
    std::string name;
    Image source;  // untrimmed picture
    int trimX = 0, trimY = 0, trimW = 0, trimH = 0;  // opaque part inside the source, top-down
    int x = 0, y = 0;  // position in the texture
};

// Shelf packing into a W x H texture; frames must already be sorted tallest first.
bool packInto(std::vector<Frame>& frames, int W, int H) {
    int x = kPadding, y = kPadding, shelf = 0;
    for (Frame& f : frames) {
        if (f.trimW + 2 * kPadding > W) return false;
        if (x + f.trimW + kPadding > W) {
            y += shelf + kPadding;
            x = kPadding;
            shelf = 0;
        }
        if (y + f.trimH + kPadding > H) return false;
        f.x = x;
        f.y = y;
        x += f.trimW + kPadding;
        shelf = std::max(shelf, f.trimH);
    }
    return true;
}

bool pack(std::vector<Frame>& frames, int& W, int& H) {
    std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) {
        if (a.trimH != b.trimH) return a.trimH > b.trimH;
        return a.name < b.name;
    });
    // Candidate sizes by growing area, square before the wider one of the same area.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 16; w <= kMaxSide; w *= 2)
        for (int h = w / 2; h <= w; h *= 2)
            if (h >= 16) sizes.emplace_back(w, h);
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        return static_cast<long>(a.first) * a.second < static_cast<long>(b.first) * b.second;
    });
    for (auto [w, h] : sizes) {
        if (packInto(frames, w, h)) {
            W = w;
            H = h;
            return true;
        }
    }
    return false;
}

std::string num(double v) { return formatNumber(v); }

void putLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The texture the game loads: the lossless WebP decoded exactly as the game decoded it before
// (libwebp's premultiplied RGBA), behind a PVR version 3 header (RGBA 8888, premultiplied, one
// level), in a zstd-packed container.
bool writeTexture(const std::string& path, const uint8_t* webp, size_t webpSize, int W, int H) {
    constexpr size_t kPvrHeader = 52;
    const size_t pixelBytes = static_cast<size_t>(W) * H * 4;
    std::vector<uint8_t> pvr(kPvrHeader + pixelBytes);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    config.output.colorspace = MODE_rgbA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pvr.data() + kPvrHeader;
    config.output.u.RGBA.stride = W * 4;
    config.output.u.RGBA.size = pixelBytes;
    const bool decoded = WebPDecode(webp, webpSize, &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!decoded) return false;
    uint8_t* h = pvr.data();
    putLE32(h + 0, 0x03525650u);  // "PVR" 3
    putLE32(h + 4, 0x02u);  // premultiplied alpha
    const uint8_t format[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    std::copy(format, format + 8, h + 8);
    putLE32(h + 16, 0);  // colour space: linear
    putLE32(h + 20, 0);  // channel type: unsigned normalised bytes
    putLE32(h + 24, static_cast<uint32_t>(H));
    putLE32(h + 28, static_cast<uint32_t>(W));
    putLE32(h + 32, 1);  // depth
    putLE32(h + 36, 1);  // surfaces
    putLE32(h + 40, 1);  // faces
    putLE32(h + 44, 1);  // levels: sheets are never drawn much smaller than they are
    putLE32(h + 48, 0);  // metadata
    const std::vector<uint8_t> container = dk::ZipUtils::makeZstdDKZ(pvr.data(), pvr.size(), 9);
    return !container.empty() && writeFileAtomically(path, container.data(), container.size());
}

bool writeSheet(const std::string& name, const std::string& dir, std::vector<Frame>& frames,
                const std::string& preview) {
    int W = 0, H = 0;
    if (!pack(frames, W, H)) {
        std::fprintf(stderr, "%s: frames do not fit in %dx%d\n", name.c_str(), kMaxSide, kMaxSide);
        return false;
    }
    // The texture ends where the frames do (GL ES 2 takes any size without mipmaps and with clamped
    // edges, which is how sheets are drawn): every pixel left out would be decoded, uploaded and kept
    // for nothing. Sides stay multiples of 4.
    int usedW = 0, usedH = 0;
    for (const Frame& f : frames) {
        usedW = std::max(usedW, f.x + f.trimW + kPadding);
        usedH = std::max(usedH, f.y + f.trimH + kPadding);
    }
    W = std::min(W, (usedW + 3) / 4 * 4);
    H = std::min(H, (usedH + 3) / 4 * 4);
    Image atlas;
    atlas.width = W;
    atlas.height = H;
    atlas.rgba.assign(static_cast<size_t>(W) * H * 4, 0);
    for (const Frame& f : frames) {
        for (int j = 0; j < f.trimH; ++j) {
            const uint8_t* src = &f.source.rgba[(static_cast<size_t>(f.trimY + j) * f.source.width + f.trimX) * 4];
            uint8_t* dst = &atlas.rgba[(static_cast<size_t>(f.y + j) * W + f.x) * 4];
            std::copy(src, src + static_cast<size_t>(f.trimW) * 4, dst);
        }
    }
    bleedColour(atlas, kPadding);

    // Lossless, keeping the colour under transparent pixels for clean filtering at frame edges.
    WebPConfig config;
    WebPPicture pic;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) return false;
    config.lossless = 1;
    config.exact = 1;
    config.quality = 75;
    config.method = 4;
    pic.use_argb = 1;
    pic.width = W;
    pic.height = H;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    bool ok = WebPPictureImportRGBA(&pic, atlas.rgba.data(), W * 4) && WebPEncode(&config, &pic);
    WebPPictureFree(&pic);
    if (ok) ok = writeFileAtomically(dir + "/" + name + ".webp", writer.mem, writer.size);
    if (!ok) {
        WebPMemoryWriterClear(&writer);
        std::fprintf(stderr, "%s: cannot write %s/%s.webp\n", name.c_str(), dir.c_str(), name.c_str());
        return false;
    }
    ok = writeTexture(dir + "/" + name + ".pvr.dkz", writer.mem, writer.size, W, H);
    WebPMemoryWriterClear(&writer);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s/%s.pvr.dkz\n", name.c_str(), dir.c_str(), name.c_str());
        return false;
    }

    std::vector<const Frame*> byName;
    for (const Frame& f : frames) byName.push_back(&f);
    std::sort(byName.begin(), byName.end(), [](auto a, auto b) { return a->name < b->name; });

    PlistWriter p;
    p.beginDict();
    p.key("frames");
    p.beginDict();
    for (const Frame* f : byName) {
        // Offset: centre of the trimmed picture minus centre of the untrimmed one, y up.
        double ox = f->trimX + f->trimW / 2.0 - f->source.width / 2.0;
        double oy = f->source.height / 2.0 - f->trimY - f->trimH / 2.0;
        p.key(f->name);
        p.beginDict();
        p.key("frame");
        p.string("{{" + num(f->x) + "," + num(f->y) + "},{" + num(f->trimW) + "," + num(f->trimH) + "}}");
        p.key("offset");
        p.string("{" + num(ox) + "," + num(oy) + "}");
        p.key("rotated");
        p.boolean(false);
        p.key("sourceColorRect");
        p.string("{{" + num(f->trimX) + "," + num(f->trimY) + "},{" + num(f->trimW) + "," + num(f->trimH) + "}}");
        p.key("sourceSize");
        p.string("{" + num(f->source.width) + "," + num(f->source.height) + "}");
        p.endDict();
    }
    p.endDict();
    p.key("metadata");
    p.beginDict();
    p.key("format");
    p.integer(2);
    p.key("size");
    p.string("{" + num(W) + "," + num(H) + "}");
    p.key("textureFileName");
    p.string(name + ".pvr.dkz");
    p.endDict();
    p.endDict();
    if (!p.save(dir + "/" + name + ".plist")) {
        std::fprintf(stderr, "%s: cannot write %s/%s.plist\n", name.c_str(), dir.c_str(), name.c_str());
        return false;
    }

    if (!preview.empty()) {
        // The sheet over a dark checkerboard, so white parts (net, glass) stay visible.
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(out);
        paintCheckerboard(cr, W, H);
        cairo_surface_t* a = toCairoSurface(atlas);
        cairo_set_source_surface(cr, a, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(a);
        cairo_destroy(cr);
        bool written = writeSurface(out, preview);
        cairo_surface_destroy(out);
        if (!written) {
            std::fprintf(stderr, "%s: cannot write %s\n", name.c_str(), preview.c_str());
            return false;
        }
    }
    return true;
}

// Every frame at design size (large ones scaled down) with its untrimmed box and its name, in
// rows, so a person can check the art without running the game.
bool writeContactSheet(const std::string& name, const std::vector<Frame>& frames, const std::string& path) {
    constexpr int kWidth = 1600, kMargin = 16, kLabel = 18;
    constexpr double kMaxW = 760, kMaxH = 300;
    struct Cell {
        const Frame* frame;
        double w, h, scale;
        double x = 0, y = 0;
    };
    std::vector<const Frame*> byName;
    for (const Frame& f : frames) byName.push_back(&f);
    std::sort(byName.begin(), byName.end(), [](auto a, auto b) { return a->name < b->name; });
    std::vector<Cell> cells;
    double x = kMargin, y = kMargin + 30, rowH = 0;
    for (const Frame* f : byName) {
        double scale = std::min({1.0, kMaxW / f->source.width, kMaxH / f->source.height});
        Cell c{f, f->source.width * scale, f->source.height * scale, scale};
        double cellW = std::max(c.w, 130.0);
        if (x + cellW + kMargin > kWidth) {
            x = kMargin;
            y += rowH + kLabel + kMargin;
            rowH = 0;
        }
        c.x = x;
        c.y = y;
        x += cellW + kMargin;
        rowH = std::max(rowH, c.h);
        cells.push_back(c);
    }
    const int height = static_cast<int>(y + rowH + kLabel + kMargin);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
    cairo_t* cr = cairo_create(out);
    paintCheckerboard(cr, kWidth, height);
    drawLabel(cr, kWidth / 2.0, 24,
              "sheet \"" + name + "\": " + std::to_string(frames.size()) + " frames at design size", 16);
    for (const Cell& c : cells) {
        double cellW = std::max(c.w, 130.0);
        double left = c.x + (cellW - c.w) / 2;
        // The untrimmed box, faintly, so small and transparent-edged frames show their extent.
        cairo_set_source_rgba(cr, 0.55, 0.85, 0.95, 0.35);
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, left - 0.5, c.y - 0.5, c.w + 1, c.h + 1);
        cairo_stroke(cr);
        drawFitted(cr, c.frame->source, left, c.y, c.w, c.h);
        std::string label = c.frame->name;
        if (c.scale < 1.0) label += " (x" + formatNumber(std::round(c.scale * 100) / 100) + ")";
        drawLabel(cr, c.x + cellW / 2, c.y + c.h + 14, label, 11);
    }
    cairo_destroy(cr);
    bool ok = writeSurface(out, path);
    cairo_surface_destroy(out);
    if (!ok) std::fprintf(stderr, "%s: cannot write %s\n", name.c_str(), path.c_str());
    return ok;
}

std::string frameName(const std::filesystem::path& path) {
    const std::string stem = path.stem().string();
    for (const char* ext : {".png", ".jpg"}) {
        const std::string e(ext);
        if (stem.size() > e.size() && stem.compare(stem.size() - e.size(), e.size(), e) == 0) return stem;
    }
    return stem + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    std::string preview, contact;
    int arg = 1;
    while (arg + 1 < argc && (std::string(argv[arg]) == "--preview" || std::string(argv[arg]) == "--contact")) {
        (std::string(argv[arg]) == "--preview" ? preview : contact) = argv[arg + 1];
        arg += 2;
    }
    if (argc - arg < 4) {
        std::fprintf(stderr, "usage: %s [--preview PNG] [--contact PNG] NAME HD_DIR SD_DIR FRAME.svg...\n", argv[0]);
        return 2;
    }
    const std::string name = argv[arg], hdDir = argv[arg + 1], sdDir = argv[arg + 2];
    const int firstFrame = arg + 3;

    // Both renderings of every frame, then one trim box in points that holds what either shows.
    std::vector<Frame> hdFrames, sdFrames;
    std::map<std::string, std::string> seen;
    for (int i = firstFrame; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        Frame hd, sd;
        hd.name = sd.name = frameName(path);
        if (seen.count(hd.name)) {
            std::fprintf(stderr, "%s: frame %s given twice\n", name.c_str(), hd.name.c_str());
            return 1;
        }
        seen[hd.name] = path.string();
        std::string error;
        if (!rasterizeSvg(path.string(), 2.0, hd.source, error) ||
            !rasterizeSvg(path.string(), 1.0, sd.source, error)) {
            std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error.c_str());
            return 1;
        }
        int hx, hy, hw, hh, sx, sy, sw, sh;
        if (!opaqueBounds(hd.source, hx, hy, hw, hh) || !opaqueBounds(sd.source, sx, sy, sw, sh)) {
            std::fprintf(stderr, "%s: the frame is empty\n", path.string().c_str());
            return 1;
        }
        const int x0 = std::min(sx, hx / 2), y0 = std::min(sy, hy / 2);
        const int x1 = std::min(sd.source.width, std::max(sx + sw, (hx + hw + 1) / 2));
        const int y1 = std::min(sd.source.height, std::max(sy + sh, (hy + hh + 1) / 2));
        sd.trimX = x0;
        sd.trimY = y0;
        sd.trimW = x1 - x0;
        sd.trimH = y1 - y0;
        hd.trimX = 2 * x0;
        hd.trimY = 2 * y0;
        hd.trimW = 2 * sd.trimW;
        hd.trimH = 2 * sd.trimH;
        hdFrames.push_back(std::move(hd));
        sdFrames.push_back(std::move(sd));
    }
    if (!contact.empty() && !writeContactSheet(name, sdFrames, contact)) return 1;
    if (!writeSheet(name, hdDir, hdFrames, preview)) return 1;
    if (!writeSheet(name, sdDir, sdFrames, "")) return 1;
    return 0;
}
