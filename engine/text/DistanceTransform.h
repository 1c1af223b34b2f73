#pragma once
// The anti-aliased Euclidean distance transform (edtaa3): for an image of coverage values in 0..1,
// the distance from every pixel to the nearest edge, with the sub-pixel edge position estimated
// from the coverage and the local gradient. The distance-field fonts build on it.

#include <cstdint>

namespace dk::edtaa {

// Normalised gradient of every pixel strictly inside the border whose value lies strictly between
// 0 and 1 (Sobel-like weights 1, sqrt 2, 1); other entries of gx and gy are left as they are.
void computeGradient(const double* image, int width, int height, double* gx, double* gy);

// Distance (pixels) from every pixel to the nearest edge: 0 on full pixels, the estimated edge
// distance on partial ones, and through neighbour propagation for the rest (1,000,000 where the
// image has no coverage at all). distX and distY receive each pixel's offset to its nearest edge
// pixel. Images of one row or column, or wider or higher than 32,767 pixels, are left unvisited.
void distanceTransformAA(const double* image, const double* gx, const double* gy, int width, int height,
                         std::int16_t* distX, std::int16_t* distY, double* dist);

}  // namespace dk::edtaa
