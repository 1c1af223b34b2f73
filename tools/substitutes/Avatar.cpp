/*
 * Draws a seeded cartoon avatar with cairo, and converts such pictures to and from JPEG with
 * libjpeg. drawAvatar scales a 128-unit design square to the requested size and builds a palette
 * from a generator seeded with the seed. It then paints a background and one of three figures: a
 * character head, a basketball with a face, or a badge with a motif. Every choice of shape, colour
 * and accessory is a draw from that one generator, so the picture for a seed follows from the
 * order of the draws, and adding or moving a draw changes what every later draw picks. encodeJpeg
 * and decodeJpeg convert between cairo's RGB24 pixels and packed RGB rows.
 */
#include "tools/substitutes/Avatar.h"

#include "tools/substitutes/Handles.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace dktools {

namespace {

// Everything is drawn on a 128 x 128 design square; the frame shows the circle of radius 64 around
// its centre, so figures keep within about 54 of it.
constexpr double kSide = 128.0;
// The centre of the design square on both axes. Figures placed at kC stay centred whatever the
// output size, since drawAvatar scales the whole square.
constexpr double kC = kSide / 2;
constexpr double kPi = 3.14159265358979323846;

struct Colour {
    double r = 0, g = 0, b = 0;
};

// Converts a hue in degrees, and saturation and lightness in 0..1, to RGB in 0..1 with the usual
// two-level HSL formula. The hue is folded into [0, 360) first, so negative or large offsets such
// as those makePalette adds still work: -30 becomes 330. For example, hsl(0, 1, 0.5) gives q = 1
// and p = 0; red (t = 1/3) takes q = 1, while green (t = 0) and blue (t wrapped to 2/3) take p =
// 0, giving pure red.
Colour hsl(double h, double s, double l) {
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 360.0;
    s = std::clamp(s, 0.0, 1.0);
    l = std::clamp(l, 0.0, 1.0);
    // Each channel reads the hue shifted by a third of the circle. q and p are the upper and lower
    // levels, joined by linear ramps over sixths of the circle.
    auto channel = [&](double t) {
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        // The shifts are at most a third, so a single wrap brings t back into 0..1.
        t = t < 0 ? t + 1 : (t > 1 ? t - 1 : t);
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {channel(h + 1.0 / 3), channel(h), channel(h - 1.0 / 3)};
}

// Fixed colours that do not come from the palette: cream for buttons, horns, crowns and trim,
// white for eye whites and highlights, and the orange of the ball motifs.
const Colour kCream{1.0, 0.945, 0.816};
const Colour kWhite{1, 1, 1};
const Colour kBallOrange = hsl(24, 0.9, 0.55);

// Sets the cairo source for the next fill or stroke from a Colour, with an optional opacity.
void set(cairo_t* cr, const Colour& c, double alpha = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Fills the current path and outlines it in ink, the cartoon look that stays readable when small.
void fillInk(cairo_t* cr, const Colour& fill, const Colour& ink, double width = 3.0) {
    set(cr, fill);
    // fill_preserve keeps the path so the same outline can be stroked next. The stroke straddles
    // the edge, so half of `width` falls inside the fill.
    cairo_fill_preserve(cr);
    set(cr, ink);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Fills and consumes the current path, so every sub-path added since the last fill or stroke is
// painted in one operation. The background patterns, jewels and cheeks are drawn this way.
void fillOnly(cairo_t* cr, const Colour& fill, double alpha = 1.0) {
    set(cr, fill, alpha);
    cairo_fill(cr);
}

// Round caps and joins make short marks such as closed eyes and mouths end softly.
void strokeOnly(cairo_t* cr, const Colour& c, double width, double alpha = 1.0) {
    set(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Adds the circle as its own closed sub-path, so several circles can be collected and filled
// together without lines joining them.
void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

// The unit circle is added under a translated, rotated and scaled matrix. cairo fixes path points
// as they are added, so the ellipse keeps its shape after cairo_restore. The stroke that follows
// uses the restored matrix, so its line width is even rather than stretched by rx and ry.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// Goes clockwise from the top-right corner, one quarter arc per corner. The radius is capped at
// half the shorter side, so a 44 x 28 box asked for r = 20 draws with r = 14, and its short sides
// become half circles.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A regular star (points > 0 inner radius) or polygon (inner == outer) around (x, y), first point up.
void star(cairo_t* cr, double x, double y, int points, double outer, double inner, double turn = 0) {
    // Vertices alternate between outer and inner radius, 2 * points of them spaced pi / points
    // apart, starting straight up and turned by `turn`. star(…, 5, 28, 12) gives ten vertices 36
    // degrees apart.
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -kPi / 2 + turn + i * kPi / points;
        if (i == 0)
            cairo_move_to(cr, x + r * std::cos(a), y + r * std::sin(a));
        else
            cairo_line_to(cr, x + r * std::cos(a), y + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// The colours of one avatar: a background pair, the figure's main colour with darker, lighter and
// deep shades, an accent, and the outline ink.
struct Palette {
    Colour bg, bgDeep, main, mainDark, mainLight, deep, accent, ink;
};

// The background hue is random. The main hue sits 130 to 230 degrees away from it, so the figure
// contrasts with its backdrop, and the accent turns a further 70 to 110 degrees either way.
// Lightness offsets are passed to hsl as they are and clamped there; with l = 0.55, bgDeep gets
// 0.38.
Palette makePalette(Rng& rng) {
    Palette p;
    const double h = rng.range(0, 360);
    const double s = rng.range(0.45, 0.75);
    const double l = rng.range(0.55, 0.7);
    p.bg = hsl(h, s, l);
    p.bgDeep = hsl(h + rng.range(-25, 25), s, l - 0.17);
    const double hm = h + rng.range(130, 230);
    const double sm = rng.range(0.55, 0.85), lm = rng.range(0.5, 0.64);
    p.main = hsl(hm, sm, lm);
    p.mainDark = hsl(hm, sm, lm - 0.2);
    p.mainLight = hsl(hm, sm * 0.8, std::min(0.9, lm + 0.25));
    p.deep = hsl(hm, sm, rng.range(0.3, 0.4));
    p.accent = hsl(hm + (rng.chance(0.5) ? 1 : -1) * rng.range(70, 110), 0.85, 0.55);
    // The ink keeps the main hue but is very dark, so outlines read as tinted black.
    p.ink = hsl(hm, 0.45, 0.13);
    return p;
}

// --- background -------------------------------------------------------------------------------

void drawBackground(cairo_t* cr, Rng& rng, const Palette& p) {
    // A radial gradient runs from a small circle just above the centre (64, 51.2, radius 8) to a
    // circle of radius 96 around the centre. The corners lie about 90.5 from the centre, so they
    // stop just short of the full bgDeep.
    cairo_pattern_t* g = cairo_pattern_create_radial(kC, kC * 0.8, 8, kC, kC, kSide * 0.75);
    cairo_pattern_add_color_stop_rgb(g, 0, p.bg.r, p.bg.g, p.bg.b);
    cairo_pattern_add_color_stop_rgb(g, 1, p.bgDeep.r, p.bgDeep.g, p.bgDeep.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    const Colour light = kWhite;
    // Lays one pattern in translucent white over the gradient; choice 4 leaves the gradient plain.
    switch (rng.below(5)) {
        case 0:  // court lines: centre circle and half-court line
            circle(cr, kC, kC, 40);
            cairo_move_to(cr, 0, kC);
            cairo_line_to(cr, kSide, kC);
            strokeOnly(cr, light, 3, 0.22);
            break;
        case 1:  // diagonal stripes
            // Each band is a 10-wide parallelogram slanting 45 degrees down to the left. A top
            // edge at x reaches the bottom at x - 128, so running from -kSide to 2 * kSide covers
            // every band that crosses the square.
            for (double x = -kSide; x < kSide * 2; x += 22) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x + 10, 0);
                cairo_line_to(cr, x + 10 - kSide, kSide);
                cairo_line_to(cr, x - kSide, kSide);
                cairo_close_path(cr);
            }
            fillOnly(cr, light, 0.12);
            break;
        case 2:  // dots
            // A staggered grid: rows every 16 units from y = 8, with every second row shifted 8 to
            // the right (y = 24 gives 24 / 16 % 2 = 1).
            for (double y = 8; y < kSide; y += 16)
                for (double x = 8 + (static_cast<int>(y) / 16 % 2) * 8; x < kSide; x += 16) circle(cr, x, y, 2.6);
            fillOnly(cr, light, 0.2);
            break;
        case 3:  // sunburst
            // Fills six of the twelve 30-degree sectors, every other one. Each is 100 long, so it
            // runs past the corners.
            for (int i = 0; i < 12; i += 2) {
                const double a0 = i * kPi / 6, a1 = (i + 1) * kPi / 6;
                cairo_move_to(cr, kC, kC);
                cairo_line_to(cr, kC + 100 * std::cos(a0), kC + 100 * std::sin(a0));
                cairo_line_to(cr, kC + 100 * std::cos(a1), kC + 100 * std::sin(a1));
                cairo_close_path(cr);
            }
            fillOnly(cr, light, 0.13);
            break;
        default:
            break;
    }
}

// --- faces ------------------------------------------------------------------------------------

// Eyes centred at (x, y) on each side of `cx`, `dx` apart from it, radius about r. `whites` keeps
// to the eyes with whites, which stand out on a busy face.
void drawEyes(cairo_t* cr, Rng& rng, const Palette& p, double cx, double y, double dx, double r, bool whites = false) {
    // Styles 0, 1, 5 and 6 all draw white eyeballs; 6 falls through to the default case. A single
    // draw picks the style, so both eyes share it.
    constexpr int kWhiteKinds[] = {0, 1, 5, 6};
    const int kind = whites ? kWhiteKinds[rng.below(4)] : rng.below(7);
    // One horizontal offset of at most a quarter of the radius is shared by both pupils, so the
    // eyes look the same way.
    const double look = rng.range(-0.25, 0.25) * r;
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * dx;
        switch (kind) {
            case 0:  // big white eyes with pupils
            case 1:
                ellipse(cr, x, y, r, r * 1.12);
                fillInk(cr, kWhite, p.ink, 2.5);
                circle(cr, x + look, y + r * 0.15, r * 0.55);
                fillOnly(cr, p.ink);
                // The highlight is a small white dot up and to the right of the pupil.
                circle(cr, x + look + r * 0.2, y - r * 0.1, r * 0.2);
                fillOnly(cr, kWhite);
                break;
            case 2:  // bead eyes
                ellipse(cr, x, y, r * 0.5, r * 0.62);
                fillOnly(cr, p.ink);
                circle(cr, x + r * 0.15, y - r * 0.22, r * 0.18);
                fillOnly(cr, kWhite);
                break;
            case 3:  // happy closed eyes
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y + r * 0.35, r * 0.7, kPi * 1.15, kPi * 1.85);
                strokeOnly(cr, p.ink, 3.5);
                break;
            case 4:  // wink: one open, one closed
                // The left eye stays open as a bead; the right one becomes a caret.
                if (side < 0) {
                    ellipse(cr, x, y, r * 0.5, r * 0.62);
                    fillOnly(cr, p.ink);
                    circle(cr, x + r * 0.15, y - r * 0.22, r * 0.18);
                    fillOnly(cr, kWhite);
                } else {
                    cairo_move_to(cr, x - r * 0.7, y + r * 0.1);
                    cairo_line_to(cr, x + r * 0.1, y - r * 0.25);
                    cairo_line_to(cr, x + r * 0.7, y + r * 0.1);
                    strokeOnly(cr, p.ink, 3.5);
                }
                break;
            case 5:  // sleepy: lids half down
                ellipse(cr, x, y, r, r);
                fillInk(cr, kWhite, p.ink, 2.5);
                circle(cr, x + look * 0.5, y + r * 0.35, r * 0.45);
                fillOnly(cr, p.ink);
                // The upper half disc is filled in the darker main shade over the eyeball and
                // pupil, forming the half-closed lid.
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, r, kPi, 2 * kPi);
                cairo_close_path(cr);
                fillInk(cr, p.mainDark, p.ink, 2.5);
                break;
            default:  // coloured irises
                ellipse(cr, x, y, r * 0.95, r * 1.1);
                fillInk(cr, kWhite, p.ink, 2.5);
                circle(cr, x + look, y + r * 0.1, r * 0.62);
                fillOnly(cr, p.accent);
                circle(cr, x + look, y + r * 0.1, r * 0.32);
                fillOnly(cr, p.ink);
                circle(cr, x + look + r * 0.25, y - r * 0.2, r * 0.2);
                fillOnly(cr, kWhite);
                break;
        }
    }
}

// Draws two dark rounded lenses, 2.5r by 1.6r, one around each eye position, each with a slanted
// white glint. A bridge joins them, and its ends reach 0.05r into each lens.
void drawShades(cairo_t* cr, const Palette& p, double cx, double y, double dx, double r) {
    for (int side = -1; side <= 1; side += 2) {
        roundedRect(cr, cx + side * dx - r * 1.25, y - r * 0.8, r * 2.5, r * 1.6, r * 0.7);
        fillInk(cr, p.ink, p.ink, 2);
        ellipse(cr, cx + side * dx - r * 0.45, y - r * 0.3, r * 0.45, r * 0.22, -0.4);
        fillOnly(cr, kWhite, 0.55);
    }
    cairo_move_to(cr, cx - dx + r * 1.2, y - r * 0.35);
    cairo_line_to(cr, cx + dx - r * 1.2, y - r * 0.35);
    strokeOnly(cr, p.ink, 3);
}

// `w` scales every mouth, and the dark red `inside` fills the open ones. A single draw chooses one
// of six styles.
void drawMouth(cairo_t* cr, Rng& rng, const Palette& p, double cx, double y, double w) {
    const Colour inside = hsl(350, 0.55, 0.3);
    switch (rng.below(6)) {
        case 0:  // smile
            cairo_new_sub_path(cr);
            // The arc is the lower part of a circle of radius 0.6w centred 0.45w above y, from 36
            // to 144 degrees. Its lowest point sits 0.15w below y.
            cairo_arc(cr, cx, y - w * 0.45, w * 0.6, kPi * 0.2, kPi * 0.8);
            strokeOnly(cr, p.ink, 3.5);
            break;
        case 1:  // open grin with a tongue
            cairo_move_to(cr, cx - w * 0.55, y - w * 0.1);
            // One Bezier from corner to corner bulges down, and closing the path adds the straight
            // top edge of the open grin.
            cairo_curve_to(cr, cx - w * 0.5, y + w * 0.65, cx + w * 0.5, y + w * 0.65, cx + w * 0.55, y - w * 0.1);
            cairo_close_path(cr);
            fillInk(cr, inside, p.ink, 3);
            ellipse(cr, cx, y + w * 0.3, w * 0.26, w * 0.14);
            fillOnly(cr, hsl(355, 0.75, 0.66));
            break;
        case 2:  // small surprised "o"
            ellipse(cr, cx, y + w * 0.05, w * 0.17, w * 0.22);
            fillInk(cr, inside, p.ink, 2.5);
            break;
        case 3:  // toothy grin
            cairo_move_to(cr, cx - w * 0.5, y - w * 0.08);
            cairo_curve_to(cr, cx - w * 0.45, y + w * 0.5, cx + w * 0.45, y + w * 0.5, cx + w * 0.5, y - w * 0.08);
            cairo_close_path(cr);
            fillInk(cr, kWhite, p.ink, 3);
            // A single thin line across the white splits it into upper and lower teeth.
            cairo_move_to(cr, cx - w * 0.48, y + w * 0.08);
            cairo_line_to(cr, cx + w * 0.48, y + w * 0.08);
            strokeOnly(cr, p.ink, 1.6);
            break;
        case 4:  // cat mouth
            for (int side = -1; side <= 1; side += 2) {
                // Two small lower arcs meet at cx to form the w-shaped cat mouth. new_sub_path
                // keeps them from being joined by a line.
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + side * w * 0.18, y, w * 0.18, 0.1 * kPi, 0.9 * kPi);
            }
            strokeOnly(cr, p.ink, 3);
            break;
        default:  // smile with a fang
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, y - w * 0.45, w * 0.6, kPi * 0.22, kPi * 0.78);
            strokeOnly(cr, p.ink, 3.5);
            // The fang is a small white triangle under the right half of the smile.
            cairo_move_to(cr, cx + w * 0.12, y + w * 0.12);
            cairo_line_to(cr, cx + w * 0.28, y + w * 0.1);
            cairo_line_to(cr, cx + w * 0.21, y + w * 0.32);
            cairo_close_path(cr);
            fillInk(cr, kWhite, p.ink, 1.5);
            break;
    }
}

// A shaded ball with seams: a radial gradient from a lightened highlight at the upper left to a
// darkened rim, then an ink outline, then the seams. The outline width is max(2, 0.09r), which is
// 2.16 for the motif ball with r = 24.
void drawBall(cairo_t* cr, double x, double y, double r, const Colour& fill, const Colour& ink) {
    circle(cr, x, y, r);
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
    // The highlight adds 0.18 to each channel, capped at 1; the rim keeps 85 percent of each
    // channel.
    const Colour hi{std::min(1.0, fill.r + 0.18), std::min(1.0, fill.g + 0.18), std::min(1.0, fill.b + 0.18)};
    cairo_pattern_add_color_stop_rgb(g, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(g, 1, fill.r * 0.85, fill.g * 0.85, fill.b * 0.85);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, ink);
    cairo_set_line_width(cr, std::max(2.0, r * 0.09));
    cairo_stroke(cr);
    // Seams: a cross and the two curved side lines, kept inside the ball.
    cairo_save(cr);
    // The seam curves start 0.82r above and below the centre and 0.62r to the side, about 1.03r
    // out, so they would poke past the edge. Clipping to the ball's own circle trims them, and
    // save and restore then drop the clip.
    circle(cr, x, y, r);
    cairo_clip(cr);
    cairo_move_to(cr, x, y - r);
    cairo_line_to(cr, x, y + r);
    cairo_move_to(cr, x - r, y);
    cairo_line_to(cr, x + r, y);
    // The two side seams are mirrored through `side` and bow in toward the centre line.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, x + side * r * 0.62, y - r * 0.82);
        cairo_curve_to(cr, x + side * r * 0.2, y - r * 0.3, x + side * r * 0.2, y + r * 0.3, x + side * r * 0.62,
                       y + r * 0.82);
    }
    strokeOnly(cr, ink, std::max(1.6, r * 0.06));
    cairo_restore(cr);
}

// --- characters -------------------------------------------------------------------------------

void headPath(cairo_t* cr, int shape, double cx, double cy, double w, double h) {
    // Adds the head outline as one closed path, so it can be filled once and reused later as a
    // clip for spots and the headband. Shape 0 is an ellipse, 1 a rounded box, 2 a pear, and any
    // other value a ghost.
    switch (shape) {
        case 0:
            ellipse(cr, cx, cy, w / 2, h / 2);
            break;
        case 1:
            roundedRect(cr, cx - w / 2, cy - h / 2, w, h, std::min(w, h) * 0.38);
            break;
        case 2: {  // pear: narrow top, wide cheeks
            const double t = cy - h / 2, b = cy + h / 2;
            cairo_move_to(cr, cx, t);
            // The three curves run from the top centre down the right side, under the chin through
            // control points 0.56w out, and back up the left side.
            cairo_curve_to(cr, cx + w * 0.38, t, cx + w * 0.42, cy - h * 0.1, cx + w * 0.5, cy + h * 0.15);
            cairo_curve_to(cr, cx + w * 0.56, b, cx - w * 0.56, b, cx - w * 0.5, cy + h * 0.15);
            cairo_curve_to(cr, cx - w * 0.42, cy - h * 0.1, cx - w * 0.38, t, cx, t);
            cairo_close_path(cr);
            break;
        }
        default: {  // ghost: round top, wavy hem
            const double b = cy + h / 2;
            // Ghost: a half circle of radius w / 2 forms the top, then the path drops straight to
            // the hem at cy + h / 2.
            cairo_move_to(cr, cx - w / 2, cy);
            cairo_arc(cr, cx, cy, w / 2, kPi, 2 * kPi);
            cairo_line_to(cr, cx + w / 2, b);
            const int waves = 4;
            // Draws four scallops from right to left, each w / 4 wide, with control points lifted
            // 0.16h above the hem, so the hem waves upward between its points. With w = 80 the
            // scallops end at cx + 20, cx, cx - 20 and cx - 40.
            for (int i = 0; i < waves; ++i) {
                const double x0 = cx + w / 2 - i * w / waves, x1 = x0 - w / waves;
                cairo_curve_to(cr, x0 - w / waves * 0.3, b - h * 0.16, x1 + w / waves * 0.3, b - h * 0.16, x1, b);
            }
            cairo_close_path(cr);
            break;
        }
    }
}

// Draws both ears of one kind, mirrored through `side`, each centred 0.3w from the middle. Their
// offsets from `top` are fixed design units and do not scale with the head. Kinds 1 to 5 give cat,
// bear, bunny, antennae and horns; any other kind draws nothing.
void drawEars(cairo_t* cr, int kind, const Palette& p, double cx, double top, double w) {
    for (int side = -1; side <= 1; side += 2) {
        const double x = cx + side * w * 0.3;
        switch (kind) {
            case 1:  // cat
                cairo_move_to(cr, x - side * w * 0.18, top + 12);
                cairo_line_to(cr, x + side * w * 0.08, top - 16);
                cairo_line_to(cr, x + side * w * 0.2, top + 14);
                cairo_close_path(cr);
                fillInk(cr, p.main, p.ink);
                // A smaller, lighter triangle inside each cat ear forms its inner part.
                cairo_move_to(cr, x - side * w * 0.08, top + 10);
                cairo_line_to(cr, x + side * w * 0.07, top - 7);
                cairo_line_to(cr, x + side * w * 0.13, top + 12);
                cairo_close_path(cr);
                fillOnly(cr, p.mainLight);
                break;
            case 2:  // bear
                circle(cr, x, top + 4, 11);
                fillInk(cr, p.main, p.ink);
                circle(cr, x, top + 5, 5.5);
                fillOnly(cr, p.mainLight);
                break;
            case 3:  // bunny
                // Bunny ears lean outward by 0.18 radians and are pulled a tenth of the way toward
                // cx, so the tall ears stay nearer the middle.
                ellipse(cr, x * 0.9 + cx * 0.1, top - 12, 7.5, 19, side * 0.18);
                fillInk(cr, p.main, p.ink);
                ellipse(cr, x * 0.9 + cx * 0.1, top - 10, 3.5, 13, side * 0.18);
                fillOnly(cr, p.mainLight);
                break;
            case 4:  // antennae
                cairo_move_to(cr, x * 0.7 + cx * 0.3, top + 8);
                cairo_line_to(cr, x + side * 6, top - 14);
                strokeOnly(cr, p.ink, 3);
                circle(cr, x + side * 6, top - 15, 5.5);
                fillInk(cr, p.accent, p.ink, 2.5);
                break;
            case 5:  // little horns
                cairo_move_to(cr, x - side * 7, top + 10);
                cairo_curve_to(cr, x - side * 4, top - 4, x + side * 6, top - 10, x + side * 10, top - 12);
                cairo_curve_to(cr, x + side * 6, top - 2, x + side * 8, top + 6, x + side * 7, top + 12);
                cairo_close_path(cr);
                fillInk(cr, kCream, p.ink, 2.5);
                break;
            default:
                break;
        }
    }
}

// Three curves make a tuft of three spikes. Its base starts 8 below the top of the head, so it
// grows out of the head outline rather than floating above it.
void drawTuft(cairo_t* cr, const Palette& p, double cx, double top) {
    cairo_move_to(cr, cx - 12, top + 8);
    cairo_curve_to(cr, cx - 14, top - 6, cx - 6, top - 12, cx - 4, top - 14);
    cairo_curve_to(cr, cx - 2, top - 6, cx + 2, top - 6, cx + 4, top - 16);
    cairo_curve_to(cr, cx + 8, top - 8, cx + 14, top - 4, cx + 12, top + 8);
    cairo_close_path(cr);
    fillInk(cr, p.mainDark, p.ink, 2.5);
}

// A cap dome spans 0.92 of the head width and rises from 20 below the head top to a Bezier peak
// above it. A white brim goes to a random side, and a cream button sits on the crown.
void drawCap(cairo_t* cr, Rng& rng, const Palette& p, double cx, double top, double w) {
    const double brimSide = rng.chance(0.5) ? 1 : -1;
    cairo_move_to(cr, cx - w * 0.46, top + 20);
    cairo_curve_to(cr, cx - w * 0.46, top - 8, cx + w * 0.46, top - 8, cx + w * 0.46, top + 20);
    cairo_close_path(cr);
    fillInk(cr, p.accent, p.ink);
    ellipse(cr, cx + brimSide * w * 0.42, top + 19, w * 0.3, 6, 0);
    fillInk(cr, hsl(0, 0, 0.95), p.ink, 2.5);
    circle(cr, cx, top - 1, 4);
    fillInk(cr, kCream, p.ink, 2);
}

// Draws a character head from back to front: shoulders, ears, head, markings, headband, cheeks,
// eyes or shades, mouth, then a cap or tuft on top.
void drawCharacter(cairo_t* cr, Rng& rng, const Palette& p) {
    const bool shoulders = rng.chance(0.5);
    const int shape = rng.below(4);
    const double w = rng.range(68, 84), h = rng.range(64, 80);
    // With shoulders the head rises from 68 to 60 to make room for the torso, which spans y 94 to
    // 130 and so runs off the bottom of the 128 square.
    const double cx = kC, cy = shoulders ? 60 : 68;
    const double top = cy - h / 2;
    const int ears = rng.below(7);  // 0 and 6: none
    const int hat = rng.below(5);  // 0: cap, 1: headband, 2: tuft, else nothing
    if (shoulders) {
        const Colour jersey = rng.chance(0.5) ? p.accent : p.mainDark;
        cairo_move_to(cr, cx - 46, 130);
        cairo_curve_to(cr, cx - 44, 100, cx - 26, 94, cx, 94);
        cairo_curve_to(cr, cx + 26, 94, cx + 44, 100, cx + 46, 130);
        cairo_close_path(cr);
        fillInk(cr, jersey, p.ink);
        cairo_move_to(cr, cx - 14, 95);
        cairo_line_to(cr, cx, 110);
        cairo_line_to(cr, cx + 14, 95);
        strokeOnly(cr, kCream, 4);
    }
    // Ears are drawn before the head so the head covers their base. They are skipped under a cap
    // (hat 0) and on the ghost shape (3).
    if (hat != 0 && shape != 3) drawEars(cr, ears, p, cx, top, w);
    headPath(cr, shape, cx, cy, w, h);
    fillInk(cr, p.main, p.ink, 3.5);
    // Spots or a lighter muzzle give the face more character.
    const int marking = rng.below(4);
    // Marking 0 adds five translucent spots anywhere in the head's bounding box, clipped to the
    // head path. Marking 1 adds a lighter muzzle with a nose, and 2 and 3 add nothing.
    if (marking == 0) {
        cairo_save(cr);
        headPath(cr, shape, cx, cy, w, h);
        cairo_clip(cr);
        for (int i = 0; i < 5; ++i)
            circle(cr, cx + rng.range(-w / 2, w / 2), cy + rng.range(-h / 2, h / 2), rng.range(4, 8));
        fillOnly(cr, p.mainLight, 0.55);
        cairo_restore(cr);
    }
    // The eyes sit just above the centre and the mouth a quarter of the height below it: for h =
    // 72 and cy = 68 these are y = 63.7 and y = 85.3.
    const double eyeY = cy - h * 0.06, mouthY = cy + h * 0.24;
    if (marking == 1) {
        ellipse(cr, cx, mouthY - 2, w * 0.26, h * 0.17);
        fillOnly(cr, p.mainLight);
        ellipse(cr, cx, mouthY - h * 0.13, 5, 3.5);
        fillOnly(cr, p.ink);
    }
    // The band spans 0.08h to 0.24h below the top and is clipped to the head so it follows the
    // outline. A cream stripe runs through it from 0.145h to 0.18h.
    if (hat == 1) {  // headband across the forehead
        cairo_save(cr);
        headPath(cr, shape, cx, cy, w, h);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, top + h * 0.08, kSide, h * 0.16);
        fillOnly(cr, p.accent);
        cairo_rectangle(cr, 0, top + h * 0.145, kSide, h * 0.035);
        fillOnly(cr, kCream);
        cairo_restore(cr);
    }
    // Both cheek ellipses are collected into one path and take a single translucent pink fill.
    if (rng.chance(0.6)) {  // cheeks
        for (int side = -1; side <= 1; side += 2) ellipse(cr, cx + side * w * 0.3, cy + h * 0.12, 6, 4);
        fillOnly(cr, hsl(350, 0.8, 0.7), 0.65);
    }
    const double dx = w * rng.range(0.17, 0.22), er = rng.range(7.5, 10);
    // About 12 percent of characters get shades. Only the other branch calls drawEyes and its
    // draws, so a shaded character uses fewer draws and the mouth and cap choices after it shift.
    if (rng.chance(0.12))
        drawShades(cr, p, cx, eyeY, dx, er);
    else
        drawEyes(cr, rng, p, cx, eyeY, dx, er);
    drawMouth(cr, rng, p, cx, mouthY, w * 0.32);
    // The cap and tuft come last so they lie over the head outline.
    if (hat == 0) drawCap(cr, rng, p, cx, top, w);
    if (hat == 2) drawTuft(cr, p, cx, top);
}

// A basketball with a face.
void drawBallCharacter(cairo_t* cr, Rng& rng, const Palette& p) {
    // 55 percent of balls are basketball orange, with hue 18 to 32; the rest take the palette's
    // main colour.
    const Colour fill = rng.chance(0.55) ? hsl(rng.range(18, 32), 0.88, rng.range(0.5, 0.58)) : p.main;
    const double r = rng.range(40, 46), cx = kC, cy = kC + 4;
    const Colour ink{0.14, 0.08, 0.05};
    // The face uses a copy of the palette with a near-black brown ink and an orange lid shade,
    // matching the ball's outline. The original palette stays in use for accents.
    Palette face = p;
    face.ink = ink;
    face.mainDark = hsl(24, 0.8, 0.38);
    drawBall(cr, cx, cy, r, fill, ink);
    // extra picks at most one addition: 0 a headband, 1 a chance of shades, 2 a crown, 3 a sweat
    // drop, 4 a cap.
    const int extra = rng.below(7);  // 5 and above: nothing more
    if (extra == 0) {  // headband
        cairo_save(cr);
        circle(cr, cx, cy, r);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, cy - r * 0.72, kSide, r * 0.28);
        fillOnly(cr, p.accent);
        cairo_rectangle(cr, 0, cy - r * 0.62, kSide, r * 0.07);
        fillOnly(cr, kCream);
        cairo_restore(cr);
    }
    const double eyeY = cy - r * 0.12, dx = r * 0.38, er = r * 0.24;
    // Because && short-circuits, the chance is drawn only when extra is 1. The eyes here keep to
    // the styles with whites.
    if (extra == 1 && rng.chance(0.5))
        drawShades(cr, face, cx, eyeY, dx, er);
    else
        drawEyes(cr, rng, face, cx, eyeY, dx, er, true);
    drawMouth(cr, rng, face, cx, cy + r * 0.42, r * 0.5);
    // The cap sits on the ball's top at cy - r - 2 and is spread to 1.7r so it covers the ball
    // like a head.
    if (extra == 4) drawCap(cr, rng, face, cx, cy - r - 2, r * 1.7);
    if (extra == 2) {  // crown
        // A crown of five points; its base lies 6 units inside the ball's top so it sits on it.
        cairo_move_to(cr, cx - 20, cy - r + 6);
        cairo_line_to(cr, cx - 22, cy - r - 14);
        cairo_line_to(cr, cx - 10, cy - r - 4);
        cairo_line_to(cr, cx, cy - r - 18);
        cairo_line_to(cr, cx + 10, cy - r - 4);
        cairo_line_to(cr, cx + 22, cy - r - 14);
        cairo_line_to(cr, cx + 20, cy - r + 6);
        cairo_close_path(cr);
        fillInk(cr, hsl(48, 0.95, 0.58), ink, 2.5);
        circle(cr, cx, cy - r - 4, 3);
        fillOnly(cr, p.accent);
    }
    if (extra == 3) {  // a sweat drop: hard at work
        // Two curves from the tip down to the round bottom and back make the drop.
        cairo_move_to(cr, cx + r * 0.72, cy - r * 0.62);
        cairo_curve_to(cr, cx + r * 0.62, cy - r * 0.42, cx + r * 0.6, cy - r * 0.3, cx + r * 0.72, cy - r * 0.28);
        cairo_curve_to(cr, cx + r * 0.84, cy - r * 0.3, cx + r * 0.82, cy - r * 0.42, cx + r * 0.72, cy - r * 0.62);
        cairo_close_path(cr);
        fillInk(cr, hsl(200, 0.8, 0.8), ink, 1.5);
    }
}

// --- emblems ----------------------------------------------------------------------------------

void badgePath(cairo_t* cr, int shape, double r) {
    // Draws a badge outline of radius r centred on the square: 0 a circle, 1 a shield, 2 a
    // hexagon, 3 a rosette, any other value an octagon. The polygons come from star with equal
    // radii. Three points give six vertices 60 degrees apart, point up. Four points turned by pi /
    // 8 give eight vertices, two of them symmetric about the top, so the top edge is flat.
    switch (shape) {
        case 0:
            circle(cr, kC, kC, r);
            break;
        case 1:  // shield
            cairo_move_to(cr, kC - r * 0.9, kC - r * 0.8);
            // The top edge rises to a peak at the centre, and the sides then curve in to a point
            // at the bottom.
            cairo_curve_to(cr, kC - r * 0.4, kC - r * 0.8, kC - r * 0.2, kC - r * 0.95, kC, kC - r * 1.02);
            cairo_curve_to(cr, kC + r * 0.2, kC - r * 0.95, kC + r * 0.4, kC - r * 0.8, kC + r * 0.9, kC - r * 0.8);
            cairo_curve_to(cr, kC + r * 0.9, kC + r * 0.1, kC + r * 0.6, kC + r * 0.7, kC, kC + r * 1.02);
            cairo_curve_to(cr, kC - r * 0.6, kC + r * 0.7, kC - r * 0.9, kC + r * 0.1, kC - r * 0.9, kC - r * 0.8);
            cairo_close_path(cr);
            break;
        case 2:
            star(cr, kC, kC, 3, r, r);  // hexagon
            break;
        case 3:
            star(cr, kC, kC, 10, r, r * 0.86);  // rosette
            break;
        default:
            star(cr, kC, kC, 4, r, r, kPi / 8);  // octagon
            break;
    }
}

// Draws one of thirteen motifs around the centre: 0 ball, 1 hoop, 2 flame, 3 bolt, 4 star, 5
// crown, 6 paw, 7 winged ball, 8 mountains, 9 planet, 10 moon, 11 trophy, and any other value a
// rocket. `fill` colours the star, paw, mountains and planet; the other motifs use fixed colours.
void drawMotif(cairo_t* cr, int motif, const Palette& p, const Colour& fill, const Colour& ink) {
    const double c = kC;
    switch (motif) {
        case 0:
            drawBall(cr, c, c, 24, kBallOrange, ink);
            break;
        case 1: {  // hoop: backboard, rim and net
            // Draws the backboard with a red target square, then the net as a trapezoid with
            // strands, and last the rim ellipse so it lies over the top of the net.
            roundedRect(cr, c - 22, c - 28, 44, 28, 3);
            fillInk(cr, kWhite, ink, 2.5);
            cairo_rectangle(cr, c - 9, c - 16, 18, 12);
            strokeOnly(cr, hsl(5, 0.8, 0.5), 2.5);
            const double rimY = c + 1;
            cairo_move_to(cr, c - 15, rimY);
            cairo_line_to(cr, c - 10, rimY + 22);
            cairo_line_to(cr, c + 10, rimY + 22);
            cairo_line_to(cr, c + 15, rimY);
            // Strands start 6 apart at the rim and end 4 apart, shifted 4 to the right, so they
            // slant. i = -2 runs from c - 12 to c - 4.
            for (int i = -2; i <= 2; ++i) {
                cairo_move_to(cr, c + i * 6, rimY);
                cairo_line_to(cr, c + i * 4 + 4, rimY + 22);
            }
            strokeOnly(cr, kWhite, 2);
            ellipse(cr, c, rimY, 16, 4);
            strokeOnly(cr, hsl(20, 0.9, 0.5), 3.5);
            break;
        }
        case 2:  // flame
            cairo_move_to(cr, c, c - 30);
            cairo_curve_to(cr, c + 8, c - 14, c + 24, c - 8, c + 20, c + 12);
            cairo_curve_to(cr, c + 17, c + 26, c - 17, c + 28, c - 20, c + 12);
            cairo_curve_to(cr, c - 22, c, c - 14, c - 6, c - 10, c - 14);
            cairo_curve_to(cr, c - 6, c - 4, c - 2, c - 2, c, c - 30);
            cairo_close_path(cr);
            fillInk(cr, hsl(14, 0.92, 0.55), ink);
            // A smaller yellow flame is filled inside the orange one without an outline.
            cairo_move_to(cr, c, c - 8);
            cairo_curve_to(cr, c + 6, c + 2, c + 12, c + 6, c + 9, c + 14);
            cairo_curve_to(cr, c + 6, c + 22, c - 8, c + 22, c - 9, c + 14);
            cairo_curve_to(cr, c - 10, c + 6, c - 4, c + 2, c, c - 8);
            cairo_close_path(cr);
            fillOnly(cr, hsl(48, 1.0, 0.62));
            break;
        case 3:  // lightning bolt
            // Six vertices zigzag from the top right to the bottom left and back to form the bolt.
            cairo_move_to(cr, c + 6, c - 30);
            cairo_line_to(cr, c - 16, c + 4);
            cairo_line_to(cr, c - 2, c + 4);
            cairo_line_to(cr, c - 8, c + 30);
            cairo_line_to(cr, c + 16, c - 6);
            cairo_line_to(cr, c + 2, c - 6);
            cairo_close_path(cr);
            fillInk(cr, hsl(50, 1.0, 0.6), ink);
            break;
        case 4:
            star(cr, c, c + 2, 5, 28, 12);
            fillInk(cr, fill, ink);
            break;
        case 5:  // crown
            cairo_move_to(cr, c - 24, c + 14);
            cairo_line_to(cr, c - 27, c - 14);
            cairo_line_to(cr, c - 12, c - 2);
            cairo_line_to(cr, c, c - 22);
            cairo_line_to(cr, c + 12, c - 2);
            cairo_line_to(cr, c + 27, c - 14);
            cairo_line_to(cr, c + 24, c + 14);
            cairo_close_path(cr);
            fillInk(cr, hsl(46, 0.95, 0.58), ink);
            roundedRect(cr, c - 25, c + 12, 50, 9, 3);
            fillInk(cr, hsl(40, 0.9, 0.48), ink, 2.5);
            // The three jewels are collected and filled together in the accent colour.
            for (int i = -1; i <= 1; ++i) circle(cr, c + i * 14, c + 16.5, 2.6);
            fillOnly(cr, p.accent);
            break;
        case 6:  // paw print
            ellipse(cr, c, c + 10, 15, 13);
            // Four toes sit on an arc of radius 25 around (c, c + 8), from about 212 to 326
            // degrees, which is above the pad. Each toe ellipse is turned so its long axis points
            // away from that centre. The pad and toes share one fill and stroke.
            for (int i = 0; i < 4; ++i) {
                const double a = kPi * (1.18 + i * 0.21);
                ellipse(cr, c + 25 * std::cos(a), c + 8 + 25 * std::sin(a), 6.5, 8, a + kPi / 2);
            }
            fillInk(cr, fill, ink);
            break;
        case 7:  // winged ball
            // The wings are mirrored through `side`, each filled and outlined on its own, and then
            // the ball covers their roots.
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, c + side * 10, c - 4);
                cairo_curve_to(cr, c + side * 22, c - 22, c + side * 36, c - 22, c + side * 42, c - 18);
                cairo_curve_to(cr, c + side * 38, c - 10, c + side * 36, c - 8, c + side * 38, c - 4);
                cairo_curve_to(cr, c + side * 32, c - 2, c + side * 30, c, c + side * 32, c + 6);
                cairo_curve_to(cr, c + side * 24, c + 8, c + side * 18, c + 10, c + side * 10, c + 8);
                cairo_close_path(cr);
                fillInk(cr, kWhite, ink, 2.5);
            }
            drawBall(cr, c, c, 16, kBallOrange, ink);
            break;
        case 8:  // mountains under a sun
            // The sun comes first so the mountains overlap it.
            circle(cr, c + 14, c - 16, 9);
            fillInk(cr, hsl(46, 1.0, 0.62), ink, 2.5);
            cairo_move_to(cr, c - 30, c + 20);
            cairo_line_to(cr, c - 8, c - 16);
            cairo_line_to(cr, c + 6, c + 4);
            cairo_line_to(cr, c + 14, c - 6);
            cairo_line_to(cr, c + 30, c + 20);
            cairo_close_path(cr);
            fillInk(cr, fill, ink);
            // A white snowcap is added on the left peak.
            cairo_move_to(cr, c - 15, c - 4);
            cairo_line_to(cr, c - 8, c - 16);
            cairo_line_to(cr, c - 1, c - 5);
            cairo_line_to(cr, c - 8, c - 8);
            cairo_close_path(cr);
            fillOnly(cr, kWhite);
            break;
        case 9:  // ringed planet
            // The ring is drawn twice. Its far half is clipped to the top half of the square and
            // drawn before the planet, so the planet covers it; its near half is clipped to the
            // bottom half and drawn after, so it crosses in front. Each pass strokes 7 wide in
            // ink, then 3.5 in cream, leaving a 1.75 ink edge on each side.
            cairo_save(cr);
            cairo_rectangle(cr, 0, 0, kSide, c);
            cairo_clip(cr);
            ellipse(cr, c, c, 32, 9, -0.35);
            strokeOnly(cr, ink, 7);
            ellipse(cr, c, c, 32, 9, -0.35);
            strokeOnly(cr, kCream, 3.5);
            cairo_restore(cr);
            circle(cr, c, c, 18);
            fillInk(cr, fill, ink);
            cairo_save(cr);
            cairo_rectangle(cr, 0, c, kSide, c);
            cairo_clip(cr);
            ellipse(cr, c, c, 32, 9, -0.35);
            strokeOnly(cr, ink, 7);
            ellipse(cr, c, c, 32, 9, -0.35);
            strokeOnly(cr, kCream, 3.5);
            cairo_restore(cr);
            break;
        case 10:  // crescent moon and a star
            // Under the even-odd rule, the area where the second circle overlaps the first is left
            // out, which carves the crescent. The rule is set back to winding straight after,
            // because cairo keeps it for every later fill on this context.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            circle(cr, c - 4, c, 26);
            circle(cr, c + 8, c - 8, 21);
            fillInk(cr, hsl(50, 0.95, 0.7), ink);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            star(cr, c + 16, c + 4, 4, 9, 3);
            fillOnly(cr, kWhite);
            break;
        case 11:  // trophy
            // The handles are rings stroked twice, thick ink then thinner gold, giving an outlined
            // gold band. The cup drawn next covers their inner halves.
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, c + side * 18, c - 12, 8, 0, 2 * kPi);
            }
            strokeOnly(cr, ink, 6.5);
            for (int side = -1; side <= 1; side += 2) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, c + side * 18, c - 12, 8, 0, 2 * kPi);
            }
            strokeOnly(cr, hsl(44, 0.95, 0.55), 3);
            cairo_move_to(cr, c - 20, c - 24);
            cairo_line_to(cr, c + 20, c - 24);
            cairo_curve_to(cr, c + 20, c, c + 8, c + 6, c + 4, c + 8);
            cairo_line_to(cr, c + 4, c + 14);
            cairo_line_to(cr, c + 14, c + 22);
            cairo_line_to(cr, c - 14, c + 22);
            cairo_line_to(cr, c - 4, c + 14);
            cairo_line_to(cr, c - 4, c + 8);
            cairo_curve_to(cr, c - 8, c + 6, c - 20, c, c - 20, c - 24);
            cairo_close_path(cr);
            fillInk(cr, hsl(44, 0.95, 0.55), ink);
            star(cr, c, c - 10, 5, 7, 3);
            fillOnly(cr, kWhite);
            break;
        default:  // rocket
            // The exhaust flame comes first, then the fins, then the body over both, then the
            // window.
            cairo_move_to(cr, c - 10, c + 20);
            cairo_line_to(cr, c - 2, c + 34);
            cairo_line_to(cr, c + 2, c + 26);
            cairo_line_to(cr, c + 10, c + 20);
            cairo_close_path(cr);
            fillOnly(cr, hsl(30, 1.0, 0.58));
            for (int side = -1; side <= 1; side += 2) {
                cairo_move_to(cr, c + side * 10, c + 4);
                cairo_line_to(cr, c + side * 20, c + 22);
                cairo_line_to(cr, c + side * 8, c + 18);
                cairo_close_path(cr);
                fillInk(cr, p.accent, ink, 2.5);
            }
            cairo_move_to(cr, c, c - 32);
            cairo_curve_to(cr, c + 16, c - 18, c + 14, c + 8, c + 10, c + 20);
            cairo_line_to(cr, c - 10, c + 20);
            cairo_curve_to(cr, c - 14, c + 8, c - 16, c - 18, c, c - 32);
            cairo_close_path(cr);
            fillInk(cr, kWhite, ink);
            circle(cr, c, c - 6, 6);
            fillInk(cr, hsl(200, 0.7, 0.6), ink, 2.5);
            break;
    }
}

// Builds the badge as ring, face, optional band, motif and optional sparkles. The rosette uses r =
// 52 because its notches dip to 0.86r, about 44.7.
void drawEmblem(cairo_t* cr, Rng& rng, const Palette& p) {
    const int shape = rng.below(5);
    const double r = shape == 3 ? 52 : 50;
    const Colour ring = rng.chance(0.5) ? kCream : p.accent;
    // Outer ring, then the face of the badge.
    cairo_save(cr);
    // The outer path is filled in the ring colour. The same path, scaled by 0.84 about the centre,
    // then fills the deep face, leaving a ring 0.16r wide, which is 8 units for r = 50. The face
    // outline is stroked under the scaled matrix, so its 2.5 width draws as 2.1.
    badgePath(cr, shape, r);
    fillInk(cr, ring, p.ink, 3);
    cairo_translate(cr, kC, kC);
    cairo_scale(cr, 0.84, 0.84);
    cairo_translate(cr, -kC, -kC);
    badgePath(cr, shape, r);
    // A deep face, so the bright motifs stand out whatever their colour.
    fillInk(cr, p.deep, p.ink, 2.5);
    cairo_restore(cr);
    // The scaled face path is built inside save and restore only to apply the scale. The path
    // itself survives cairo_restore, so the clip that follows limits the band to the face, and
    // reset_clip lifts the clip afterwards.
    if (rng.chance(0.4)) {  // a band across the badge
        cairo_save(cr);
        cairo_translate(cr, kC, kC);
        cairo_scale(cr, 0.84, 0.84);
        cairo_translate(cr, -kC, -kC);
        badgePath(cr, shape, r);
        cairo_restore(cr);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, kC + 12, kSide, 14);
        fillOnly(cr, kWhite, 0.18);
        cairo_reset_clip(cr);
    }
    // below(13) gives 0 to 12, covering drawMotif's cases with 12 reaching the rocket. The motif
    // is then scaled by 0.95 to 1.08 about the centre.
    const int motif = rng.below(13);
    const Colour fill = rng.chance(0.5) ? kCream : p.accent;
    cairo_save(cr);
    const double s = rng.range(0.95, 1.08);
    cairo_translate(cr, kC, kC);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -kC, -kC);
    drawMotif(cr, motif, p, fill, p.ink);
    cairo_restore(cr);
    if (rng.chance(0.35)) {  // sparkles beside the motif
        // Two four-point sparkles, at x = 30 and x = 98 and y = 44, are filled together.
        for (int side = -1; side <= 1; side += 2) star(cr, kC + side * 34, kC - 20, 4, 6, 2);
        fillOnly(cr, kWhite, 0.9);
    }
}

}  // namespace

cairo_surface_t* drawAvatar(uint64_t seed, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / kSide, size / kSide);
    Rng rng(seed);
    const Palette p = makePalette(rng);
    drawBackground(cr, rng, p);
    const double kind = rng.unit();
    if (kind < 0.5)
        drawCharacter(cr, rng, p);
    else if (kind < 0.65)
        drawBallCharacter(cr, rng, p);
    else
        drawEmblem(cr, rng, p);
    // Destroying the context leaves the surface alive, with the reference that is returned to the
    // caller. The flush completes the drawing before the pixels are read directly, as encodeJpeg
    // does.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Encodes an RGB24 surface as a JPEG into `out`, returning false when the surface has no pixel
// data or no area. jpeg_mem_dest collects the output in a buffer that is copied into out and then
// freed.
bool encodeJpeg(cairo_surface_t* surface, int quality, std::vector<uint8_t>& out) {
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || w <= 0 || h <= 0) return false;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults resets quality and sampling, so both are set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // A sampling factor of 1 on every component keeps colour at full resolution instead of the
    // default halving of chroma.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    // Optimized Huffman tables make the file smaller at the cost of an extra pass.
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // One packed RGB row, reused for every scanline. Source rows are found by stride, which can be
    // wider than 4 * w.
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        // cairo's RGB24 is native-endian 0x00RRGGBB.
        const uint32_t* src =
            reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(cinfo.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            // The bytes are taken from the 32-bit value rather than from memory order, so byte
            // order does not matter: 0x00FF8000 gives 255, 128, 0.
            row[x * 3 + 0] = static_cast<unsigned char>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

namespace {

// The standard error manager comes first, so the pointer libjpeg passes back as info->err can be
// cast to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Stands in for libjpeg's error exit by jumping back to the setjmp in decodeJpeg instead of
// returning.
void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

// Decodes JPEG bytes into a new RGB24 surface owned by the caller, or returns null if libjpeg
// reports an error. On an error control returns to setjmp with 1; the decompressor is destroyed
// and any surface made so far is freed.
cairo_surface_t* decodeJpeg(const std::vector<uint8_t>& bytes) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = onJpegError;
    cairo_surface_t* surface = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Asks libjpeg for RGB output, three bytes per pixel, which the packing below expects.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The target row is located from output_scanline before reading, because
        // jpeg_read_scanlines advances it.
        uint32_t* dst = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(cinfo.output_scanline) * stride);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < w; ++x)
            dst[x] = (uint32_t{row[x * 3]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Tells cairo that its pixels were written directly, so it drops any cached copy of them.
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace dktools
