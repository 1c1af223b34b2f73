// Draws the frames of the menu's background loop from its still picture and writes them to standard
// output as raw BGRA (cairo's ARGB32 on a little-endian machine), for ffmpeg to encode. The camera
// drifts slowly in and out over the picture while two soft lights wander across it. Every motion is
// periodic over the loop and at rest at time 0, so the first frame is the still itself and the last
// frame leads back into the first without a jump.
//
// dk_video_frames STILL.png WIDTH HEIGHT FRAMES_PER_SECOND SECONDS
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The deepest zoom of the drift: how much of the picture's edge may leave the frame.
constexpr double kMaxZoom = 0.08;

struct Light {
    double red, green, blue;
    double radius;  // as a fraction of the frame width
    double strength;
};

double wave(double phase) { return std::sin(2.0 * kPi * phase); }
double swell(double phase) {
    const double s = std::sin(kPi * phase);
    return s * s;
}

// The light as a small picture of its glow (drawn once): each frame only paints it, scaled up, which
// is far cheaper than evaluating a full-frame gradient.
cairo_surface_t* makeGlow(const Light& light) {
    constexpr int kSize = 128;
    cairo_surface_t* glow = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(glow);
    const double c = kSize / 2.0;
    cairo_pattern_t* fall = cairo_pattern_create_radial(c, c, 0.0, c, c, c);
    cairo_pattern_add_color_stop_rgba(fall, 0.0, light.red, light.green, light.blue, light.strength);
    cairo_pattern_add_color_stop_rgba(fall, 0.45, light.red, light.green, light.blue, light.strength * 0.45);
    cairo_pattern_add_color_stop_rgba(fall, 1.0, light.red, light.green, light.blue, 0.0);
    cairo_set_source(cr, fall);
    cairo_paint(cr);
    cairo_pattern_destroy(fall);
    cairo_destroy(cr);
    return glow;
}

void drawLight(cairo_t* cr, cairo_surface_t* glow, double radius, double x, double y, double alpha) {
    if (alpha <= 0.0) return;
    const double size = cairo_image_surface_get_width(glow);
    cairo_save(cr);
    cairo_translate(cr, x - radius, y - radius);
    cairo_scale(cr, 2.0 * radius / size, 2.0 * radius / size);
    cairo_set_source_surface(cr, glow, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr, CAIRO_OPERATOR_SCREEN);
    cairo_rectangle(cr, 0, 0, size, size);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s STILL.png WIDTH HEIGHT FRAMES_PER_SECOND SECONDS\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int fps = std::atoi(argv[4]);
    const double seconds = std::atof(argv[5]);
    const int frames = static_cast<int>(std::lround(fps * seconds));
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || fps <= 0 || frames <= 0) {
        std::fprintf(stderr, "bad frame size, rate or length\n");
        return 2;
    }

    cairo_surface_t* still = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(still) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: cannot read the still picture\n", argv[1]);
        cairo_surface_destroy(still);
        return 1;
    }
    // The still is large (the high-resolution picture): scale it once to the size the deepest zoom
    // needs, so each frame is a cheap bilinear paint instead of a full downscale.
    const int sourceWidth = static_cast<int>(std::ceil(width * (1.0 + kMaxZoom)));
    const int sourceHeight = static_cast<int>(std::ceil(height * (1.0 + kMaxZoom)));
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sourceWidth, sourceHeight);
    {
        cairo_t* cr = cairo_create(source);
        cairo_scale(cr, double(sourceWidth) / cairo_image_surface_get_width(still),
                    double(sourceHeight) / cairo_image_surface_get_height(still));
        cairo_set_source_surface(cr, still, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(still);

    const Light warm{1.0, 0.72, 0.42, 0.42, 0.30};
    const Light cool{0.35, 0.85, 1.0, 0.36, 0.26};
    cairo_surface_t* warmGlow = makeGlow(warm);
    cairo_surface_t* coolGlow = makeGlow(cool);

    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const int stride = cairo_image_surface_get_stride(frame);
    int status = 0;
    for (int i = 0; i < frames && status == 0; ++i) {
        const double p = double(i) / frames;
        const double zoom = 1.0 + kMaxZoom * swell(p);
        // The drift stays inside the margin the zoom leaves, so no edge of the picture shows.
        const double marginX = (zoom - 1.0) * width / 2.0;
        const double marginY = (zoom - 1.0) * height / 2.0;
        const double dx = 0.8 * marginX * wave(p);
        const double dy = 0.5 * marginY * wave(2.0 * p);

        cairo_t* cr = cairo_create(frame);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_translate(cr, width / 2.0 + dx, height / 2.0 + dy);
        cairo_scale(cr, zoom * width / sourceWidth, zoom * height / sourceHeight);
        cairo_translate(cr, -sourceWidth / 2.0, -sourceHeight / 2.0);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_identity_matrix(cr);

        // A warm light crosses the stands and back; a cool one rises twice over the loop.
        drawLight(cr, warmGlow, warm.radius * width, width * (0.5 + 0.32 * wave(p)), height * 0.28, swell(p));
        drawLight(cr, coolGlow, cool.radius * width, width * (0.22 + 0.56 * swell(p)), height * 0.16, swell(2.0 * p));
        cairo_destroy(cr);
        cairo_surface_flush(frame);

        const unsigned char* data = cairo_image_surface_get_data(frame);
        for (int y = 0; y < height && status == 0; ++y) {
            if (std::fwrite(data + static_cast<size_t>(y) * stride, 4, width, stdout) != size_t(width)) status = 1;
        }
    }
    if (std::fflush(stdout) != 0) status = 1;
    if (status != 0) std::fprintf(stderr, "cannot write the frames\n");
    cairo_surface_destroy(warmGlow);
    cairo_surface_destroy(coolGlow);
    cairo_surface_destroy(frame);
    cairo_surface_destroy(source);
    return status;
}
