// Writes a contact sheet of SVG sources for a person to look at: each source scaled to fit one
// cell of a grid, its name under it. "--" among the sources starts a new row, so related
// pictures (the frames of one bird's flap) line up.
//
// dk_contact OUT.png CELL_W CELL_H COLUMNS SOURCE.svg|-- ...
#include "tools/art/Contact.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace dktools;

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s OUT.png CELL_W CELL_H COLUMNS SOURCE.svg|-- ...\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const int cellW = std::atoi(argv[2]), cellH = std::atoi(argv[3]), columns = std::atoi(argv[4]);
    if (cellW <= 0 || cellH <= 0 || columns <= 0) {
        std::fprintf(stderr, "cell size and columns must be positive\n");
        return 2;
    }
    constexpr int kLabel = 20;
    struct Placed {
        std::string path;
        int column, row;
    };
    std::vector<Placed> placed;
    int column = 0, row = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            if (column > 0) {
                column = 0;
                ++row;
            }
            continue;
        }
        if (column == columns) {
            column = 0;
            ++row;
        }
        placed.push_back({a, column++, row});
    }
    if (placed.empty()) {
        std::fprintf(stderr, "no source given\n");
        return 2;
    }
    const int rows = placed.back().row + 1;
    const int width = cellW * columns, height = (cellH + kLabel) * rows;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paintCheckerboard(cr, width, height);
    for (const Placed& p : placed) {
        Image img;
        std::string error;
        double w = 0, h = 0;
        // Rendered straight at the size that fills the cell, at most twice the design size.
        bool ok = svgSize(p.path, w, h, error);
        if (ok) ok = rasterizeSvg(p.path, std::min({2.0, (cellW - 4) / w, (cellH - 4) / h}), img, error);
        if (!ok) {
            std::fprintf(stderr, "%s: %s\n", p.path.c_str(), error.c_str());
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return 1;
        }
        const double x = p.column * cellW, y = p.row * (cellH + kLabel);
        drawFitted(cr, img, x + 2, y + 2, cellW - 4, cellH - 4);
        drawLabel(cr, x + cellW / 2.0, y + cellH + 14, std::filesystem::path(p.path).stem().string(), 12);
    }
    cairo_destroy(cr);
    const bool ok = writeSurface(surface, out);
    cairo_surface_destroy(surface);
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
