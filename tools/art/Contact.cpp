/*
 * Draws contact sheets onto a cairo context and saves them. The helpers paint a checkerboard
 * background, paint an Image scaled and centred in a box through a temporary cairo surface, and
 * draw a text label centred on a point. The finished surface is written as a PNG through a
 * temporary file that is renamed into place. drawFitted and drawLabel save and restore the
 * context, so their transform and font changes do not leak into later calls.
 */
#include "tools/art/Contact.h"

#include <algorithm>
#include <filesystem>

namespace dktools {

void paintCheckerboard(cairo_t* cr, int width, int height, int square) {
    for (int j = 0; j < height; j += square)
        for (int i = 0; i < width; i += square) {
            // Parity of column index plus row index alternates the two shades, so square (0,0) is
            // dark and (1,0) and (0,1) are light; edge squares may run past width and height.
            bool dark = ((i / square) + (j / square)) % 2 == 0;
            cairo_set_source_rgb(cr, dark ? 0.16 : 0.22, dark ? 0.18 : 0.24, dark ? 0.24 : 0.30);
            cairo_rectangle(cr, i, j, square, square);
            cairo_fill(cr);
        }
}

double drawFitted(cairo_t* cr, const Image& img, double x, double y, double w, double h, double maxScale) {
    if (img.width <= 0 || img.height <= 0) return 0;
    // The smallest limit wins: a 200x100 image in a 100x100 box with maxScale 1 gets min(1, 0.5,
    // 1) = 0.5, is drawn 100x50 and is shifted 25 down to centre it.
    double scale = std::min({maxScale, w / img.width, h / img.height});
    cairo_surface_t* s = toCairoSurface(img);
    cairo_save(cr);
    cairo_translate(cr, x + (w - img.width * scale) / 2, y + (h - img.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    return scale;
}

void drawLabel(cairo_t* cr, double cx, double y, const std::string& text, double size) {
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Subtracting x_bearing and half the ink width centres the drawn ink, not the pen origin, on
    // cx.
    cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, y);
    cairo_set_source_rgb(cr, 0.86, 0.88, 0.92);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

bool writeSurface(cairo_surface_t* surface, const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    const std::string tmp = path + ".tmp";
    // The PNG goes to path.tmp first and is renamed over path only after a successful write, so a
    // failed write leaves any existing file at path as it was.
    if (cairo_surface_write_to_png(surface, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(tmp.c_str());
        return false;
    }
    std::filesystem::rename(tmp, p, ec);
    return !ec;
}

}  // namespace dktools
