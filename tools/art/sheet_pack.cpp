// Packs one sprite sheet: every SVG given becomes a trimmed frame named after the file
// ("ball8.svg" -> "ball8.png"), packed with 2 px of padding into a power-of-two texture, written
// as <name>.webp (lossless) and <name>.plist (frame dictionaries of format 2) once per resolution:
// scale 2 into the high-resolution folder and scale 1 into the standard one.
//
// dk_sheet_pack NAME HD_DIR SD_DIR PREVIEW_PNG|- FRAME.svg...
#include "tools/art/PlistWriter.h"
#include "tools/art/Raster.h"

#include <cairo.h>
#include <webp/encode.h>

#include <algorithm>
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

bool writeSheet(const std::string& name, const std::string& dir, std::vector<Frame>& frames,
                const std::string& preview) {
    int W = 0, H = 0;
    if (!pack(frames, W, H)) {
        std::fprintf(stderr, "%s: frames do not fit in %dx%d\n", name.c_str(), kMaxSide, kMaxSide);
        return false;
    }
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
    WebPMemoryWriterClear(&writer);
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s/%s.webp\n", name.c_str(), dir.c_str(), name.c_str());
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
    p.string(name + ".webp");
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
        for (int j = 0; j < H; j += 16)
            for (int i = 0; i < W; i += 16) {
                bool dark = ((i / 16) + (j / 16)) % 2 == 0;
                cairo_set_source_rgb(cr, dark ? 0.16 : 0.22, dark ? 0.18 : 0.24, dark ? 0.24 : 0.30);
                cairo_rectangle(cr, i, j, 16, 16);
                cairo_fill(cr);
            }
        std::vector<uint8_t> png;
        std::string tmp = preview + ".atlas.png";
        if (writePng(atlas, tmp)) {
            cairo_surface_t* a = cairo_image_surface_create_from_png(tmp.c_str());
            cairo_set_source_surface(cr, a, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(a);
            std::remove(tmp.c_str());
        }
        cairo_destroy(cr);
        std::filesystem::create_directories(std::filesystem::path(preview).parent_path());
        cairo_surface_write_to_png(out, preview.c_str());
        cairo_surface_destroy(out);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s NAME HD_DIR SD_DIR PREVIEW_PNG|- FRAME.svg...\n", argv[0]);
        return 2;
    }
    std::string name = argv[1], hdDir = argv[2], sdDir = argv[3], preview = argv[4];
    if (preview == "-") preview.clear();

    struct Pass {
        double scale;
        std::string dir;
        std::string preview;
    };
    for (const Pass& pass : {Pass{2.0, hdDir, preview}, Pass{1.0, sdDir, ""}}) {
        std::vector<Frame> frames;
        std::map<std::string, std::string> seen;
        for (int i = 5; i < argc; ++i) {
            std::filesystem::path path(argv[i]);
            Frame f;
            f.name = path.stem().string() + ".png";
            if (seen.count(f.name)) {
                std::fprintf(stderr, "%s: frame %s given twice\n", name.c_str(), f.name.c_str());
                return 1;
            }
            seen[f.name] = path.string();
            std::string error;
            if (!rasterizeSvg(path.string(), pass.scale, f.source, error)) {
                std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error.c_str());
                return 1;
            }
            if (!opaqueBounds(f.source, f.trimX, f.trimY, f.trimW, f.trimH)) {
                std::fprintf(stderr, "%s: the frame is empty\n", path.string().c_str());
                return 1;
            }
            frames.push_back(std::move(f));
        }
        if (!writeSheet(name, pass.dir, frames, pass.preview)) return 1;
    }
    return 0;
}
