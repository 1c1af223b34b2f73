/*
 * Converts between Image, which holds straight-alpha RGBA bytes, and cairo's premultiplied ARGB32
 * surfaces. On top of that conversion it renders SVG files through librsvg into an Image, finds
 * the box of non-transparent pixels and spreads colour into transparent pixels. It also encodes an
 * Image as PNG through a cairo surface, or as WebP directly from the RGBA bytes. Rendering runs
 * SVG, then cairo surface, then fromCairo; PNG output runs Image, then toCairoImpl, then cairo's
 * PNG writer.
 */
#include "tools/art/Raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <webp/encode.h>

#include <cmath>
#include <cstring>

namespace dktools {

namespace {

// cairo's ARGB32 is premultiplied, native-endian 0xAARRGGBB.
void fromCairo(cairo_surface_t* s, Image& out) {
    // The flush makes the pixel data current before it is read directly; rows are addressed by
    // stride, which can be larger than width * 4.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s);
    int h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint8_t* d = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Fully transparent pixels keep the zeros from assign, which also avoids dividing by
            // zero alpha.
            if (a == 0) continue;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Un-premultiplies with rounding: stored red 64 at alpha 128 gives (64*255+64)/128 =
            // 128; the cap keeps the result in a byte if a channel exceeds alpha.
            d[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (r * 255 + a / 2) / a));
            d[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (g * 255 + a / 2) / a));
            d[2] = static_cast<uint8_t>(std::min<uint32_t>(255, (b * 255 + a / 2) / a));
            d[3] = static_cast<uint8_t>(a);
        }
    }
}

cairo_surface_t* toCairoImpl(const Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    // A failed surface is returned anyway; callers test cairo_surface_status and destroy the
    // surface in either case.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
            uint32_t a = p[3];
            // Premultiplies with rounding: red 255 at alpha 128 gives (255*128+127)/255 = 128;
            // under alpha 0 every channel becomes 0, so colour there is not carried onto the
            // surface.
            uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells cairo that the pixels were written directly, which is needed before it reads from or
    // encodes the surface.
    cairo_surface_mark_dirty(s);
    return s;
}

// Stream callback for cairo's PNG writer; the closure is the output vector, and the chunks are
// appended in the order cairo delivers them.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* v = static_cast<std::vector<uint8_t>*>(closure);
    v->insert(v->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool rasterizeSvg(const std::string& path, double scale, Image& out, std::string& error) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        error = err ? err->message : "cannot read";
        if (err) g_error_free(err);
        return false;
    }
    double w = 0, h = 0;
    // The intrinsic size comes from the SVG's own width and height; a document lacking them, or
    // with a zero size, is refused.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        error = "the SVG has no width and height";
        g_object_unref(handle);
        return false;
    }
    // Whole-point sizes make the common scales exact, e.g. 24 points gives 24 pixels at scale 1
    // and 48 at scale 2.
    if (w != std::floor(w) || h != std::floor(h)) {
        error = "width and height must be whole points";
        g_object_unref(handle);
        return false;
    }
    // Other scales are rounded, e.g. 25 points at scale 1.5 gives 37.5 pixels, which rounds to 38.
    int pw = static_cast<int>(std::lround(w * scale));
    int ph = static_cast<int>(std::lround(h * scale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface, so librsvg stretches the document to the rounded
    // pixel size.
    RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    // On failure out is not touched; the context, surface and handle are released on both paths.
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &err);
    if (!ok) {
        error = err ? err->message : "render failed";
        if (err) g_error_free(err);
    } else {
        fromCairo(surface, out);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

bool svgSize(const std::string& path, double& width, double& height, std::string& error) {
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        error = err ? err->message : "cannot read";
        if (err) g_error_free(err);
        return false;
    }
    // Unlike rasterizeSvg, this accepts fractional sizes.
    const bool ok = rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0;
    if (!ok) error = "the SVG has no width and height";
    g_object_unref(handle);
    return ok;
}

bool opaqueBounds(const Image& img, int& x, int& y, int& w, int& h) {
    // The box starts inverted (min at the far edge, max at -1), so the first pixel with alpha > 0
    // sets all four bounds; maxX still at -1 means there was none.
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int j = 0; j < img.height; ++j)
        for (int i = 0; i < img.width; ++i)
            if (img.alphaAt(i, j) > 0) {
                minX = std::min(minX, i);
                maxX = std::max(maxX, i);
                minY = std::min(minY, j);
                maxY = std::max(maxY, j);
            }
    if (maxX < 0) return false;
    x = minX;
    y = minY;
    // The bounds are inclusive, hence +1: if the only hits are at x=3 and x=7, then w = 5.
    w = maxX - minX + 1;
    h = maxY - minY + 1;
    return true;
}

void bleedColour(Image& img, int passes) {
    const int W = img.width, H = img.height;
    // filled marks pixels that have alpha or were given colour by an earlier pass; alpha itself
    // never changes.
    std::vector<uint8_t> filled(static_cast<size_t>(W) * H);
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i) filled[static_cast<size_t>(j) * W + i] = img.alphaAt(i, j) > 0;
    for (int pass = 0; pass < passes; ++pass) {
        // Each pass reads only filled and writes to next, so a pixel coloured in this pass feeds
        // no neighbour until the next pass; colour spreads one pixel per pass.
        std::vector<uint8_t> next = filled;
        for (int j = 0; j < H; ++j)
            for (int i = 0; i < W; ++i) {
                size_t idx = static_cast<size_t>(j) * W + i;
                if (filled[idx]) continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dj = -1; dj <= 1; ++dj)
                    for (int di = -1; di <= 1; ++di) {
                        int x = i + di, y = j + dj;
                        if (x < 0 || y < 0 || x >= W || y >= H) continue;
                        size_t k = static_cast<size_t>(y) * W + x;
                        if (!filled[k]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += img.rgba[k * 4 + c];
                        ++n;
                    }
                if (n == 0) continue;
                // Takes the truncated mean of the filled pixels among the 8 neighbours, e.g. red
                // values 100 and 101 give 100.
                for (int c = 0; c < 3; ++c) img.rgba[idx * 4 + c] = static_cast<uint8_t>(sum[c] / n);
                next[idx] = 1;
            }
        filled.swap(next);
    }
}

bool writePng(const Image& img, const std::string& path) {
    cairo_surface_t* s = toCairoImpl(img);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool encodePng(const Image& img, std::vector<uint8_t>& out) {
    out.clear();
    cairo_surface_t* s = toCairoImpl(img);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_write_to_png_stream(s, appendBytes, &out) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

cairo_surface_t* toCairoSurface(const Image& img) { return toCairoImpl(img); }

bool encodeWebp(const Image& img, bool lossless, float quality, std::vector<uint8_t>& out) {
    out.clear();
    WebPConfig config;
    WebPPicture pic;
    // These init calls allocate nothing, so an early return here needs no cleanup.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) return false;
    config.lossless = lossless ? 1 : 0;
    // In lossless mode exact keeps the RGB under transparent pixels; alpha_quality 100 keeps alpha
    // lossless in lossy mode as well.
    config.exact = lossless ? 1 : 0;
    config.quality = quality;
    config.method = 4;
    config.alpha_quality = 100;
    // Selects the ARGB picture layout, which WebPPictureImportRGBA fills from rows of width * 4
    // bytes.
    pic.use_argb = 1;
    pic.width = img.width;
    pic.height = img.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    bool ok = WebPPictureImportRGBA(&pic, img.rgba.data(), img.width * 4) && WebPEncode(&config, &pic);
    WebPPictureFree(&pic);
    // The encoded bytes are copied out before the memory writer's buffer is cleared.
    if (ok) out.assign(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    return ok;
}

}  // namespace dktools
