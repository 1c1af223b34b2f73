/*
 * Tests text rendering and the density query of the platform Device on Linux. render wraps
 * Device::getTextureDataForText into a Bitmap holding the RGBA bytes plus the size and
 * premultiplied flag the call writes back. inkOf reduces a Bitmap to the bounding box of its
 * pixels with nonzero alpha, so placement tests compare ink boxes instead of exact pixels. Most
 * tests first measure the text alone, at TOP_LEFT with a zero box, and then check a boxed or
 * aligned drawing against that measurement; others compare whole pixel vectors, which match only
 * when two calls draw identically.
 */
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/GLFixture.h"

namespace {

using dk::Device;
using dk::TextDefinition;

// Holds one render result; width and height stay -1 and pixels stay empty when the call returns
// null data.
struct Bitmap {
    bool ok = false;
    int width = -1;
    int height = -1;
    bool premultiplied = false;
    std::vector<std::uint8_t> pixels;

    // Row-major from the top row, 4 bytes a pixel: in a 200-wide bitmap at(2, 1) starts at byte (1
    // * 200 + 2) * 4 = 808. No bounds check.
    const std::uint8_t* at(int x, int y) const { return pixels.data() + (std::size_t(y) * width + x) * 4; }
};

struct Ink {
    // Starts inverted so the first inked pixel sets all four edges through min and max; right
    // stays -1 while no pixel has alpha.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Bitmap render(const char* text, const TextDefinition& def, Device::TextAlign align) {
    Bitmap b;
    dk::Data data = Device::getTextureDataForText(text, def, align, b.width, b.height, b.premultiplied);
    b.ok = !data.isNull();
    if (b.ok) b.pixels.assign(data.getBytes(), data.getBytes() + data.getSize());
    return b;
}

// A zero width or height leaves that side to the measured text size.
TextDefinition definition(int size, float w = 0, float h = 0) {
    TextDefinition def;
    def.fontName = "DejaVu Sans";
    def.fontSize = size;
    def.dimensions = dk::Size(w, h);
    return def;
}

Ink inkOf(const Bitmap& b) {
    Ink ink;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y)[3] > 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

void expectPremultiplied(const Bitmap& b) {
    // With premultiplied alpha no colour channel may exceed alpha. The ASSERT returns from this
    // helper at the first bad pixel, reporting its index and channels.
    for (std::size_t i = 0; i + 3 < b.pixels.size(); i += 4) {
        const std::uint8_t* p = b.pixels.data() + i;
        ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3])
            << "pixel " << i / 4 << " = " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]);
    }
}

TEST(DeviceText, CentredTextFillsTheBoxWithInkInTheMiddle) {
    TextDefinition def = definition(24, 200, 50);
    def.fontFillColor = dk::Color3B(255, 200, 0);
    const Bitmap centred = render("Hello", def, Device::TextAlign::CENTER);
    ASSERT_TRUE(centred.ok);
    EXPECT_EQ(centred.width, 200);
    EXPECT_EQ(centred.height, 50);
    EXPECT_TRUE(centred.premultiplied);
    ASSERT_EQ(centred.pixels.size(), 200u * 50 * 4);
    expectPremultiplied(centred);

    // The same text measured on its own, then placed by hand in the middle of the box, must put
    // its ink where the centred drawing put it.
    const Bitmap alone = render("Hello", definition(24), Device::TextAlign::TOP_LEFT);
    ASSERT_TRUE(alone.ok);
    const Ink a = inkOf(alone);
    const Ink c = inkOf(centred);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(c.empty());
    // The free space is split evenly: if the lone text were 60 wide, dx = (200 - 60) / 2 = 70. The
    // 2-pixel tolerance absorbs the half-pixel rounding.
    const float dx = (200 - alone.width) / 2.0f;
    const float dy = (50 - alone.height) / 2.0f;
    EXPECT_NEAR(c.left, a.left + dx, 2.0);
    EXPECT_NEAR(c.right, a.right + dx, 2.0);
    EXPECT_NEAR(c.top, a.top + dy, 2.0);
    EXPECT_NEAR(c.bottom, a.bottom + dy, 2.0);
    // And the ink's middle is the box's middle across.
    EXPECT_NEAR((c.left + c.right) / 2.0, 100.0, 2.0);

    // The picture a person can check: the centred text over an opaque dark background.
    dk::test::Frame frame;
    frame.width = centred.width;
    frame.height = centred.height;
    frame.pixels.resize(centred.pixels.size());
    for (int y = 0; y < centred.height; ++y) {
        // Frames keep their rows bottom-up.
        std::uint8_t* row = frame.pixels.data() + std::size_t(centred.height - 1 - y) * centred.width * 4;
        for (int x = 0; x < centred.width; ++x) {
            const std::uint8_t* p = centred.at(x, y);
            // Composites the premultiplied text over a dark (40, 40, 60) background: alpha 0 gives
            // the background, alpha 255 keeps the text colour unchanged.
            const int keep = 255 - p[3];
            row[x * 4 + 0] = std::uint8_t(p[0] + 40 * keep / 255);
            row[x * 4 + 1] = std::uint8_t(p[1] + 40 * keep / 255);
            row[x * 4 + 2] = std::uint8_t(p[2] + 60 * keep / 255);
            row[x * 4 + 3] = 255;
        }
    }
    EXPECT_TRUE(frame.writePng("text.png"));
}

TEST(DeviceText, AlignmentCodesPlaceTheInk) {
    const Bitmap alone = render("Hi", definition(20), Device::TextAlign::TOP_LEFT);
    ASSERT_TRUE(alone.ok);
    const Ink a = inkOf(alone);
    struct Case {
        unsigned code;
        float fx, fy;  // fraction of the free space before the text
    } cases[] = {
        {0x11, 0, 0}, {0x12, 1, 0},    {0x13, 0.5f, 0}, {0x21, 0, 1}, {0x33, 0.5f, 0.5f},
        {0x22, 1, 1}, {0x31, 0, 0.5f}, {0x00, 0, 0},    {0x77, 0, 0},  // unknown fields: top left
    };
    for (const Case& c : cases) {
        const Bitmap b = render("Hi", definition(20, 120, 80), Device::TextAlign(c.code));
        ASSERT_TRUE(b.ok) << std::hex << c.code;
        const Ink ink = inkOf(b);
        EXPECT_NEAR(ink.left, a.left + c.fx * (120 - alone.width), 1.0) << std::hex << c.code;
        EXPECT_NEAR(ink.top, a.top + c.fy * (80 - alone.height), 1.0) << std::hex << c.code;
    }
}

TEST(DeviceText, ZeroBoxTakesTheMeasuredSize) {
    const Bitmap one = render("Hello", definition(30), Device::TextAlign::CENTER);
    const Bitmap two = render("Hello Hello", definition(30), Device::TextAlign::CENTER);
    const Bitmap lines = render("Hello\nHello", definition(30), Device::TextAlign::CENTER);
    ASSERT_TRUE(one.ok && two.ok && lines.ok);
    EXPECT_GT(one.width, 30);
    EXPECT_GT(one.height, 20);
    // A second word plus a space must add more than half again to the width while the line height
    // stays the same.
    EXPECT_GT(two.width, one.width * 3 / 2);
    EXPECT_EQ(two.height, one.height);
    // A line break stacks lines at the single-line height and keeps the width of the longest line.
    EXPECT_EQ(lines.width, one.width);
    EXPECT_EQ(lines.height, 2 * one.height);

    // The measured size is exact: drawing into a box of that size changes nothing.
    const Bitmap boxed =
        render("Hello", definition(30, float(one.width), float(one.height)), Device::TextAlign::CENTER);
    ASSERT_TRUE(boxed.ok);
    // Equal pixel vectors also mean equal sizes, so handing back the measured box neither pads nor
    // crops.
    EXPECT_EQ(boxed.pixels, one.pixels);

    // Only the width given: the text wraps at it and the height follows.
    const Bitmap wrapped = render("Hello Hello", definition(30, float(one.width + 4), 0), Device::TextAlign::CENTER);
    ASSERT_TRUE(wrapped.ok);
    EXPECT_EQ(wrapped.width, one.width + 4);
    EXPECT_EQ(wrapped.height, 2 * one.height);
}

TEST(DeviceText, ClampWithoutWrapMeasuresUnwrappedLines) {
    // With overflow set to 1 and only a width given, both modes keep width 40. The three wrapped
    // words take three lines, so the unwrapped text is measured as one line.
    TextDefinition def = definition(20, 40, 0);
    def.overflow = 1;
    def.enableWrap = false;
    const Bitmap unwrapped = render("aaa bbb ccc", def, Device::TextAlign::TOP_LEFT);
    def.enableWrap = true;
    const Bitmap wrapped = render("aaa bbb ccc", def, Device::TextAlign::TOP_LEFT);
    ASSERT_TRUE(unwrapped.ok && wrapped.ok);
    EXPECT_EQ(unwrapped.width, 40);
    EXPECT_EQ(wrapped.width, 40);
    EXPECT_EQ(wrapped.height, 3 * unwrapped.height);
}

TEST(DeviceText, ShrinkLowersTheSizeOnePointAtATimeAndKeepsTheBox) {
    const float W = 60, H = 20;
    // The largest size whose measured text fits the box, found from outside.
    int expected = -1;
    // Counts down from 40 and stops at the first size whose lone measurement fits 60 x 20, which
    // is the largest such size.
    for (int s = 40; s >= 1 && expected < 0; --s) {
        const Bitmap m = render("Hello", definition(s), Device::TextAlign::TOP_LEFT);
        ASSERT_TRUE(m.ok) << s;
        if (m.width <= W && m.height <= H) expected = s;
    }
    // 40 must not already fit, and some size above 1 must, or the shrink would have nothing to
    // find.
    ASSERT_GT(expected, 1);
    ASSERT_LT(expected, 40);

    TextDefinition shrink = definition(40, W, H);
    shrink.overflow = 2;
    // With overflow set to 2 the output keeps the 60 x 20 box while the font size drops.
    const Bitmap shrunk = render("Hello", shrink, Device::TextAlign::CENTER);
    ASSERT_TRUE(shrunk.ok);
    EXPECT_EQ(shrunk.width, 60);
    EXPECT_EQ(shrunk.height, 20);

    // Drawn at that size into the same box without shrinking: the very same pixels.
    const Bitmap atSize = render("Hello", definition(expected, W, H), Device::TextAlign::CENTER);
    ASSERT_TRUE(atSize.ok);
    EXPECT_EQ(shrunk.pixels, atSize.pixels);

    // A size that already fits is kept.
    TextDefinition roomy = definition(12, 200, 50);
    roomy.overflow = 2;
    const Bitmap kept = render("Hello", roomy, Device::TextAlign::CENTER);
    const Bitmap plain = render("Hello", definition(12, 200, 50), Device::TextAlign::CENTER);
    // Size 12 already fits 200 x 50, so overflow 2 draws exactly what no overflow draws.
    EXPECT_EQ(kept.pixels, plain.pixels);

    // With no box at all the text is fitted once at its size and the box takes the measured size.
    TextDefinition open = definition(24);
    open.overflow = 2;
    // A zero box gives nothing to shrink into, so the size stays 24 and the output takes the
    // measured size.
    const Bitmap fitted = render("Hello", open, Device::TextAlign::CENTER);
    const Bitmap measured = render("Hello", definition(24), Device::TextAlign::CENTER);
    ASSERT_TRUE(fitted.ok);
    EXPECT_EQ(fitted.width, measured.width);
    EXPECT_EQ(fitted.height, measured.height);
}

TEST(DeviceText, FontNamesAndFallback) {
    const Bitmap sans = render("Hello", definition(24), Device::TextAlign::CENTER);
    TextDefinition def = definition(24);
    def.fontName = "No Such Font Anywhere";
    const Bitmap unknown = render("Hello", def, Device::TextAlign::CENTER);
    def.fontName = "sans-serif";
    const Bitmap fallback = render("Hello", def, Device::TextAlign::CENTER);
    def.fontName = "DejaVu Serif";
    const Bitmap serif = render("Hello", def, Device::TextAlign::CENTER);
    // Only the last path component without its extension names the font.
    def.fontName = "fonts/some/where/DejaVu Serif.ttf";
    const Bitmap serifPath = render("Hello", def, Device::TextAlign::CENTER);
    def.fontName = "DejaVuSerif";  // the face's PostScript name
    const Bitmap serifPostScript = render("Hello", def, Device::TextAlign::CENTER);

    ASSERT_TRUE(sans.ok && unknown.ok && fallback.ok && serif.ok && serifPath.ok && serifPostScript.ok);
    EXPECT_EQ(unknown.pixels, fallback.pixels) << "an unknown name falls back to the default face";
    EXPECT_NE(serif.pixels, fallback.pixels);
    // The folder part and the ".ttf" are dropped before lookup, and the PostScript-style name
    // reaches the same serif face.
    EXPECT_EQ(serifPath.pixels, serif.pixels);
    EXPECT_EQ(serifPostScript.pixels, serif.pixels);
}

TEST(DeviceText, FailuresGiveEmptyDataAndLeaveTheOutputsAlone) {
    const char* invalidUtf8 = "bad \xC3\x28 text";
    struct Case {
        const char* name;
        const char* text;
        int size;
    } cases[] = {
        {"null text", nullptr, 20},
        {"empty text", "", 20},
        {"only a line break", "\n", 20},
        {"not UTF-8", invalidUtf8, 20},
    };
    for (const Case& c : cases) {
        // Sentinels reveal any write: each failing case must leave -7, -9 and false in place.
        int w = -7, h = -9;
        bool pre = false;
        const dk::Data data =
            Device::getTextureDataForText(c.text, definition(c.size), Device::TextAlign::CENTER, w, h, pre);
        EXPECT_TRUE(data.isNull()) << c.name;
        EXPECT_EQ(w, -7) << c.name;
        EXPECT_EQ(h, -9) << c.name;
        EXPECT_FALSE(pre) << c.name;
    }
}

TEST(DeviceText, StrokeIsDrawnUnderTheFill) {
    TextDefinition def = definition(40, 160, 60);
    def.fontFillColor = dk::Color3B(255, 0, 0);
    def.strokeEnabled = true;
    def.strokeColor = dk::Color3B(0, 0, 255);
    def.strokeSize = 4;
    const Bitmap stroked = render("HI", def, Device::TextAlign::CENTER);
    def.strokeEnabled = false;
    const Bitmap plain = render("HI", def, Device::TextAlign::CENTER);
    ASSERT_TRUE(stroked.ok && plain.ok);
    expectPremultiplied(stroked);

    int blueOnly = 0, redCentre = 0;
    for (int y = 0; y < stroked.height; ++y)
        for (int x = 0; x < stroked.width; ++x) {
            const std::uint8_t* p = stroked.at(x, y);
            if (p[2] > 200 && p[0] < 30) ++blueOnly;
            // Counts strong red where the unstroked drawing is also strong red, so the fill lies
            // over the outline and is not tinted by it.
            if (p[0] > 240 && p[2] < 15 && plain.at(x, y)[0] > 240) ++redCentre;
        }
    EXPECT_GT(blueOnly, 20) << "the outline shows around the letters";
    EXPECT_GT(redCentre, 20) << "the fill covers the outline inside the letters";
    EXPECT_GT(inkOf(stroked).right, inkOf(plain).right);
}

TEST(DeviceDPI, WithoutAReportingDisplayTheDensityIs160AndStays) {
    // Called twice to show the value is stable across calls.
    EXPECT_EQ(Device::getDPI(), 160);
    EXPECT_EQ(Device::getDPI(), 160);
    // The accelerometer switches exist but a desktop has nothing to switch.
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerInterval(0.1f);
    Device::setAccelerometerEnabled(false);
}

}  // namespace
