#pragma once
// Drawing helpers for the contact sheets the build writes for people to look at: a dark
// checkerboard (white and glassy parts stay visible on it), pictures scaled into a box, and
// labels in DejaVu Sans.
#include "tools/art/Raster.h"

#include <cairo.h>

#include <string>

namespace dktools {

void paintCheckerboard(cairo_t* cr, int width, int height, int square = 16);

// Draws the image scaled (never enlarged beyond `maxScale`) to fit w x h, centred in that box;
// returns the scale used.
double drawFitted(cairo_t* cr, const Image& img, double x, double y, double w, double h, double maxScale = 1.0);

// A one-line label centred on cx with its baseline at y, light grey on a dark background.
void drawLabel(cairo_t* cr, double cx, double y, const std::string& text, double size = 12.0);

// Writes the surface as a PNG, creating the parent folders; false on failure.
bool writeSurface(cairo_surface_t* surface, const std::string& path);

}  // namespace dktools
