#include "engine/text/DistanceTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dk::edtaa {

namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
// A neighbour's offer must beat the current distance by this much to count as a change, so the
// sweeps stop on rounding noise.
constexpr double kEpsilon = 1e-3;
constexpr int kMaxSide = 32767;

// Distance from a pixel's centre to the edge that crosses it, for coverage a and a gradient
// (gx, gy) pointing across the edge. Axis-aligned or unknown gradients fall back to a straight
// edge; otherwise the edge is a line through the pixel square cutting off area a.
double estimateEdgeDistance(double gx, double gy, double a) {
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    double x = std::fabs(gx) / length;
    double y = std::fabs(gy) / length;
    if (x < y) std::swap(x, y);
    const double a1 = 0.5 * y / x;
    if (a < a1) return 0.5 * (x + y) - std::sqrt(2.0 * x * y * a);  // the edge clips one corner
    if (a < 1.0 - a1) return (0.5 - a) * x;  // the edge crosses two sides
    return -0.5 * (x + y) + std::sqrt(2.0 * x * y * (1.0 - a));  // all but one corner covered
}

struct Images {
    const double* image;
    const double* gx;
    const double* gy;
    int width;
};

// Distance from the pixel at offset (toX, toY) of the edge pixel that neighbour `from` points at:
// the whole-pixel part plus the sub-pixel edge estimate inside the edge pixel.
double distanceFromNeighbour(const Images& in, int from, int edgeX, int edgeY, int toX, int toY) {
    const int closest = from - edgeX - edgeY * in.width;
    const double a = std::clamp(in.image[closest], 0.0, 1.0);
    if (a == 0.0) return kFar;  // the neighbour knows of no edge yet
    const double dx = toX;
    const double dy = toY;
    const double di = std::sqrt(dx * dx + dy * dy);
    const double df =
        di == 0.0 ? estimateEdgeDistance(in.gx[closest], in.gy[closest], a) : estimateEdgeDistance(dx, dy, a);
    return di + df;
}

}  // namespace

void computeGradient(const double* image, int width, int height, double* gx, double* gy) {
    for (int y = 1; y < height - 1; ++y) {
        for (int x = 1; x < width - 1; ++x) {
            const int k = y * width + x;
            const double v = image[k];
            if (!(v > 0.0 && v < 1.0)) continue;
            double dx = -image[k - width - 1] - kSqrt2 * image[k - 1] - image[k + width - 1] + image[k - width + 1] +
                kSqrt2 * image[k + 1] + image[k + width + 1];
            double dy = -image[k - width - 1] - kSqrt2 * image[k - width] - image[k - width + 1] +
                image[k + width - 1] + kSqrt2 * image[k + width] + image[k + width + 1];
            const double length = dx * dx + dy * dy;
            if (length > 0.0) {
                const double norm = std::sqrt(length);
                dx /= norm;
                dy /= norm;
            }
            gx[k] = dx;
            gy[k] = dy;
        }
    }
}

void distanceTransformAA(const double* image, const double* gx, const double* gy, int width, int height,
                         std::int16_t* distX, std::int16_t* distY, double* dist) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
    const int count = width * height;
    for (int i = 0; i < count; ++i) {
        distX[i] = 0;
        distY[i] = 0;
        const double v = image[i];
        if (v <= 0.0)
            dist[i] = kFar;
        else if (v < 1.0)
            dist[i] = estimateEdgeDistance(gx[i], gy[i], v);
        else
            dist[i] = 0.0;
    }
    if (width < 2 || height < 2) return;

    const Images in{image, gx, gy, width};
    bool changed = false;
    // Offers pixel i the edge known to its neighbour at (ox, oy); pixels on an edge (distance 0 or
    // less) keep their own estimate.
    auto relax = [&](int i, int ox, int oy) {
        if (!(dist[i] > 0.0)) return;
        const int from = i + oy * width + ox;
        const int edgeX = distX[from];
        const int edgeY = distY[from];
        const int toX = edgeX - ox;
        const int toY = edgeY - oy;
        const double d = distanceFromNeighbour(in, from, edgeX, edgeY, toX, toY);
        if (d < dist[i] - kEpsilon) {
            distX[i] = std::int16_t(toX);
            distY[i] = std::int16_t(toY);
            dist[i] = d;
            changed = true;
        }
    };

    do {
        changed = false;
        // Forwards: rows downwards, taking edges from above and the left, then from the right.
        for (int y = 1; y < height; ++y) {
            int i = y * width;
            relax(i, 0, -1);
            relax(i, 1, -1);
            for (int x = 1; x < width - 1; ++x) {
                ++i;
                relax(i, -1, 0);
                relax(i, -1, -1);
                relax(i, 0, -1);
                relax(i, 1, -1);
            }
            ++i;
            relax(i, -1, 0);
            relax(i, -1, -1);
            relax(i, 0, -1);
            for (int x = width - 2; x >= 0; --x) relax(y * width + x, 1, 0);
        }
        // Backwards: rows upwards, taking edges from below and the right, then from the left.
        for (int y = height - 2; y >= 0; --y) {
            int i = y * width + width - 1;
            relax(i, 0, 1);
            relax(i, -1, 1);
            for (int x = width - 2; x > 0; --x) {
                --i;
                relax(i, 1, 0);
                relax(i, 1, 1);
                relax(i, 0, 1);
                relax(i, -1, 1);
            }
            --i;
            relax(i, 1, 0);
            relax(i, 1, 1);
            relax(i, 0, 1);
            for (int x = 1; x < width; ++x) relax(y * width + x, -1, 0);
        }
    } while (changed);
}

}  // namespace dk::edtaa
