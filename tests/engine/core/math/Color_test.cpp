/*
 * Pins down the colour types' named constants, default values, conversions between byte and float
 * forms, the mixed byte-float comparisons, and the BlendFunc presets. Each named constant is
 * checked against literal components in all three colour types. The later tests show where the
 * byte and float forms disagree, because float-to-byte conversion truncates and wraps while the
 * comparisons do not behave symmetrically.
 */
#include "engine/core/math/Color.h"

#include <gtest/gtest.h>

#include "engine/core/math/BlendFunc.h"

namespace {

// One row per named constant: the three library values first, then the literal values each must
// equal.
struct NamedColour {
    const char* name;
    dk::Color3B c3;
    dk::Color4B c4;
    dk::Color4F cf;
    dk::Color3B b3;
    dk::Color4B b4;
    dk::Color4F bf;
};

TEST(Colour, NamedConstants) {
    const NamedColour table[] = {
        {"WHITE",
         dk::Color3B::WHITE,
         dk::Color4B::WHITE,
         dk::Color4F::WHITE,
         {255, 255, 255},
         {255, 255, 255, 255},
         {1, 1, 1, 1}},
        {"YELLOW",
         dk::Color3B::YELLOW,
         dk::Color4B::YELLOW,
         dk::Color4F::YELLOW,
         {255, 255, 0},
         {255, 255, 0, 255},
         {1, 1, 0, 1}},
        {"GREEN",
         dk::Color3B::GREEN,
         dk::Color4B::GREEN,
         dk::Color4F::GREEN,
         {0, 255, 0},
         {0, 255, 0, 255},
         {0, 1, 0, 1}},
        {"BLUE", dk::Color3B::BLUE, dk::Color4B::BLUE, dk::Color4F::BLUE, {0, 0, 255}, {0, 0, 255, 255}, {0, 0, 1, 1}},
        {"RED", dk::Color3B::RED, dk::Color4B::RED, dk::Color4F::RED, {255, 0, 0}, {255, 0, 0, 255}, {1, 0, 0, 1}},
        {"MAGENTA",
         dk::Color3B::MAGENTA,
         dk::Color4B::MAGENTA,
         dk::Color4F::MAGENTA,
         {255, 0, 255},
         {255, 0, 255, 255},
         {1, 0, 1, 1}},
        {"BLACK", dk::Color3B::BLACK, dk::Color4B::BLACK, dk::Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 1}},
        {"ORANGE",
         dk::Color3B::ORANGE,
         dk::Color4B::ORANGE,
         dk::Color4F::ORANGE,
         {255, 127, 0},
         {255, 127, 0, 255},
         {1, 0.5f, 0, 1}},
        {"GRAY",
         dk::Color3B::GRAY,
         dk::Color4B::GRAY,
         dk::Color4F::GRAY,
         {166, 166, 166},
         {166, 166, 166, 255},
         {0.65f, 0.65f, 0.65f, 1}},
    };
    // Every row checks all three types, so a constant that is right in one type but wrong in
    // another fails with the row's name.
    for (const NamedColour& row : table) {
        EXPECT_EQ(row.c3, row.b3) << row.name;
        EXPECT_EQ(row.c4, row.b4) << row.name;
        EXPECT_EQ(row.cf, row.bf) << row.name;
    }
}

// Alpha is zero as well, so a default four-component colour is fully transparent.
TEST(Colour, DefaultsAreTransparentBlack) {
    EXPECT_EQ(dk::Color3B(), dk::Color3B(0, 0, 0));
    EXPECT_EQ(dk::Color4B(), dk::Color4B(0, 0, 0, 0));
    EXPECT_EQ(dk::Color4F(), dk::Color4F(0, 0, 0, 0));
}

TEST(Colour, FloatToByteTruncatesAndWraps) {
    // Each float is scaled by 255 and truncated: 0.999 gives 254.7, kept as 254; 0.5 gives 127.5,
    // kept as 127; 1 gives 255.
    EXPECT_EQ(dk::Color3B(dk::Color4F(0.999f, 0.5f, 1, 1)), dk::Color3B(254, 127, 255));
    // 1.5 * 255 = 382, which keeps only its low byte: 126. No clamping.
    EXPECT_EQ(dk::Color4B(dk::Color4F(1.5f, 0, 0, 1)), dk::Color4B(126, 0, 0, 255));
    // Narrowing to three components drops alpha; widening takes alpha as a separate argument.
    EXPECT_EQ(dk::Color3B(dk::Color4B(1, 2, 3, 4)), dk::Color3B(1, 2, 3));
    EXPECT_EQ(dk::Color4B(dk::Color3B(1, 2, 3), 9), dk::Color4B(1, 2, 3, 9));
}

TEST(Colour, ByteToFloat) {
    // Each byte is divided by 255, while the given alpha is taken unchanged.
    const dk::Color4F gray(dk::Color3B::GRAY, 0.25f);
    EXPECT_FLOAT_EQ(gray.r, 166 / 255.0f);
    EXPECT_EQ(gray.a, 0.25f);
    // The byte GRAY is not the float GRAY: 166/255 is about 0.651, not 0.65.
    EXPECT_NE(dk::Color4F(dk::Color4B::GRAY), dk::Color4F::GRAY);
    // White converts exactly, because 255/255 is 1.
    EXPECT_EQ(dk::Color4F(dk::Color4B::WHITE), dk::Color4F::WHITE);
}

TEST(Colour, MixedComparisonsAreNotMirrorImages) {
    // Bytes against floats truncate the floats: 0.5 * 255 = 127.5 -> 127.
    EXPECT_TRUE(dk::Color4B::ORANGE == dk::Color4F::ORANGE);
    EXPECT_FALSE(dk::Color4B::ORANGE != dk::Color4F::ORANGE);
    // Floats against bytes are exact: 127 / 255 is not 0.5.
    EXPECT_FALSE(dk::Color4F::ORANGE == dk::Color4B::ORANGE);
    EXPECT_TRUE(dk::Color4F::ORANGE != dk::Color4B::ORANGE);
    // The float components are exactly 166/255, so they match the same bytes.
    EXPECT_TRUE(dk::Color4F(dk::Color4B::GRAY) == dk::Color4B::GRAY);
    // An out-of-range float does not compare equal to its wrapped byte.
    EXPECT_FALSE(dk::Color4B(126, 0, 0, 255) == dk::Color4F(1.5f, 0, 0, 1));
    EXPECT_TRUE(dk::Color4B(1, 2, 3, 4) != dk::Color4B(1, 2, 3, 5));
}

// Each preset is pinned to its source and destination factor values.
TEST(BlendFunc, Presets) {
    EXPECT_EQ(dk::BlendFunc::DISABLE, (dk::BlendFunc{1, 0}));
    EXPECT_EQ(dk::BlendFunc::ALPHA_PREMULTIPLIED, (dk::BlendFunc{1, 0x303}));
    EXPECT_EQ(dk::BlendFunc::ALPHA_NON_PREMULTIPLIED, (dk::BlendFunc{0x302, 0x303}));
    EXPECT_EQ(dk::BlendFunc::ADDITIVE, (dk::BlendFunc{0x302, 1}));
    EXPECT_NE(dk::BlendFunc::ADDITIVE, dk::BlendFunc::DISABLE);
}

}  // namespace
