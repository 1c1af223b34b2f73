/*
 * Tests the texture class on a live GL context: the unpack alignment and filtering an upload sets,
 * the pixel format an image is converted to, the inputs refused without creating a GL texture, and
 * what a drawn texture shows when read back. Images come from PNGs built in memory by the helpers
 * below, so each expected colour follows from a known source pixel. Tests that change process-wide
 * state (the default alpha format, the content scale factor, the configuration's reported GPU
 * limits) set it back before they end. The Texture2DExtras tests run without the GL fixture and
 * check the alpha companion's reference counts, nine-patch insets and the format table.
 */
#include "engine/renderer/Texture2D.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/StandInTrace.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Mat4.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/images/Image.h"
#include "tests/engine/renderer/TextureTestSupport.h"
#include "tests/support/ImageFixtures.h"

namespace {

using dk::Image;
using dk::MipmapInfo;
using dk::PixelFormat;
using dk::Texture2D;
using dk::test::Bytes;
using dk::test::RGBA;

// Repeats one pixel width times height times with no row padding, so the pixel's length sets the
// channel count: a 2 x 2 of {r, g, b} gives 12 bytes, of {r, g, b, a} 16.
Bytes solid(int width, int height, std::initializer_list<uint8_t> pixel) {
    Bytes bytes;
    for (int i = 0; i < width * height; ++i) bytes.insert(bytes.end(), pixel);
    return bytes;
}

// An image decoded from a generated PNG of one colour: RGB888 for three channels, RGBA8888 for four.
dk::RefPtr<Image> solidImage(int width, int height, std::initializer_list<uint8_t> pixel) {
    // Three values make an RGB PNG; any other count makes an RGBA one.
    const int colorType = pixel.size() == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    const Bytes png = dk::test::makePng({width, height, colorType, 8, solid(width, height, pixel), {}, {}});
    auto image = dk::RefPtr<Image>::adopt(new Image());
    // EXPECT rather than ASSERT: a failed decode is reported, but the image is still returned to
    // the caller.
    EXPECT_TRUE(image->initWithImageData(png.data(), static_cast<int64_t>(png.size())));
    return image;
}

// Binds through the state cache, so the binding it records matches GL, then reads the parameter of
// that texture.
GLint boundTextureParameter(const Texture2D& texture, GLenum name) {
    dk::GLStateCache::bindTexture2D(texture.getGLName());
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

class Texture2DTest : public dk::test::DirectorGLTest {
protected:
    // The centre of the frame after the texture was drawn over all of it.
    RGBA drawnCentre(const Texture2D& texture) {
        // For a solid image every texel is the same, so the one centre pixel stands for the whole
        // frame.
        dk::test::FullScreenQuad quad;
        quad.draw(texture.getGLName());
        return pixel(gl().width() / 2, gl().height() / 2);
    }
};

// The expected alignments are the largest of 8, 4, 2 and 1 that divides the row's byte length: 9
// bytes give 1, 12 give 4, 32 give 8, 2 give 2; the mipmapped case expects 1 although its rows are
// 32 bytes.
TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLength) {
    struct Case {
        const char* name;
        PixelFormat format;
        int width;
        int levels;
        int alignment;
    };
    const Case cases[] = {
        {"3-pixel RGB888 rows (9 bytes)", PixelFormat::RGB888, 3, 1, 1},
        {"4-pixel RGB888 rows (12 bytes)", PixelFormat::RGB888, 4, 1, 4},
        {"8-pixel RGBA8888 rows (32 bytes)", PixelFormat::RGBA8888, 8, 1, 8},
        {"1-pixel RGB565 rows (2 bytes)", PixelFormat::RGB565, 1, 1, 2},
        {"8-pixel RGBA8888 with two levels", PixelFormat::RGBA8888, 8, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to 4 before each case, so the value read back is the one this upload left rather
        // than the previous case's.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const int bytesPerPixel = Texture2D::getBitsPerPixelForFormat(c.format) / 8;
        // Width times the height of 4 passed below times bytes per pixel: the 8-pixel RGBA8888
        // case gets 8 * 4 * 4 = 128 bytes, and level 1 is declared as a quarter of that, 32; level
        // 1 is only passed when the case asks for two levels.
        Bytes pixels(static_cast<size_t>(c.width) * 4 * bytesPerPixel, 0x7F);
        MipmapInfo levels[2];
        levels[0] = {pixels.data(), static_cast<int>(pixels.size())};
        levels[1] = {pixels.data(), static_cast<int>(pixels.size() / 4)};
        auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
        EXPECT_TRUE(texture->initWithMipmaps(levels, c.levels, c.format, c.width, 4));
        GLint alignment = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, c.alignment);
        EXPECT_EQ(texture->hasMipmaps(), c.levels > 1);
    }
}

// The image's pixels reach GL in the wanted format: what the GPU samples shows the conversion.
TEST_F(Texture2DTest, ImagesAreConvertedToTheWantedFormat) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> pixel;
        PixelFormat wanted;
        PixelFormat uploaded;
        RGBA sampled;
    };
    // RGBA4444 keeps the top four bits of each channel (200 >> 4 = 12, 100 >> 4 = 6, 50 >> 4 = 3),
    // and sampling a nibble n gives n * 17, so 12 reads back as 204; the RGB source has no alpha,
    // so its nibble is 15 and reads 255. A8 puts the same value that I8 spreads over the colour
    // channels into alpha, with zero colour.
    const Case cases[] = {
        {"RGB888 kept", {200, 100, 50}, PixelFormat::AUTO, PixelFormat::RGB888, {200, 100, 50, 255}},
        {"RGB888 to RGBA4444: alpha nibble 15",
         {200, 100, 50},
         PixelFormat::RGBA4444,
         PixelFormat::RGBA4444,
         {12 * 17, 6 * 17, 3 * 17, 255}},
        {"red to luminance 76", {255, 0, 0}, PixelFormat::I8, PixelFormat::I8, {76, 76, 76, 255}},
        {"white to luminance 255", {255, 255, 255}, PixelFormat::I8, PixelFormat::I8, {255, 255, 255, 255}},
        {"RGB888 to A8: luminance as alpha", {255, 0, 0}, PixelFormat::A8, PixelFormat::A8, {0, 0, 0, 76}},
        {"RGBA8888 to RGB888: alpha dropped",
         {10, 20, 30, 255},
         PixelFormat::RGB888,
         PixelFormat::RGB888,
         {10, 20, 30, 255}},
        {"BGRA8888 never produced", {10, 20, 30}, PixelFormat::BGRA8888, PixelFormat::RGB888, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses a 4 x 4 image of one colour, so the sampled centre doesn't depend on
        // filtering.
        auto image = solidImage(4, 4, c.pixel);
        auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
        ASSERT_TRUE(texture->initWithImage(image, c.wanted));
        EXPECT_EQ(texture->getPixelFormat(), c.uploaded);
        EXPECT_EQ(drawnCentre(*texture), c.sampled);
    }
}

// With no format argument, the image takes the process-wide default alpha format; the white RGBA
// PNG here is uploaded as RGBA4444.
TEST_F(Texture2DTest, DefaultAlphaPixelFormatAppliesToImages) {
    const PixelFormat saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    auto image = solidImage(2, 2, {255, 255, 255, 255});
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha()) << "copied from the RGBA PNG";
    texture = nullptr;
    image = nullptr;
    // The texture and image are released before the default is restored.
    Texture2D::setDefaultAlphaPixelFormat(saved);
}

TEST_F(Texture2DTest, AMipmappedImageKeepsItsFormat) {
    // The header's pixel format and the four-level count are passed to the helper; the appended
    // 256 + 64 + 16 + 16 bytes are the levels from 8 x 8 down, each byte 0xFF, so every texel is
    // opaque white.
    constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772ull;
    // 8 x 8 down to 1 x 1 (stored at the two-block minimum): a complete chain GL can sample.
    Bytes file = dk::test::pvr3Header(kPvr3Rgba8888, 8, 8, 4);
    file.resize(file.size() + 256 + 64 + 16 + 16, 0xFF);
    Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), static_cast<int64_t>(file.size())));
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    // The requested RGBA4444 doesn't apply: the mipmapped image keeps RGBA8888 and gets a mipmap
    // minification filter.
    ASSERT_TRUE(texture->initWithImage(&image, PixelFormat::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(texture->hasMipmaps());
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(drawnCentre(*texture), (RGBA{255, 255, 255, 255}));
}

TEST_F(Texture2DTest, AnImageAboveTheMaximumTextureSizeFails) {
    // The GPU as it is, but reporting a maximum of 64 so that an image can exceed it. The images
    // are made first: once the GPU says 64, no larger image is decoded either.
    dk::Configuration* configuration = dk::Configuration::getInstance();
    dk::Configuration::GPUSource source = dk::Configuration::currentContext();
    const auto realInteger = source.getInteger;
    // Only GL_MAX_TEXTURE_SIZE is overridden; every other query is passed to the real context's
    // function.
    source.getInteger = [realInteger](GLenum name) { return name == GL_MAX_TEXTURE_SIZE ? 64 : realInteger(name); };
    // The 64 x 64 case sits exactly at the limit and fits; 65 in either dimension alone is
    // refused, so each side is checked on its own.
    const std::tuple<int, int, bool> cases[] = {{64, 64, true}, {65, 1, false}, {1, 65, false}};
    std::vector<dk::RefPtr<Image>> images;
    // Decoded before the limit drops to 64, so the 65-pixel images exist to be handed to the
    // texture.
    for (auto [width, height, fits] : cases) images.push_back(solidImage(width, height, {1, 2, 3, 4}));
    configuration->gatherGPUInfo(source);
    ASSERT_EQ(configuration->getMaxTextureSize(), 64);

    for (std::size_t i = 0; i < images.size(); ++i) {
        auto [width, height, fits] = cases[i];
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        ASSERT_NE(images[i], nullptr);
        auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
        EXPECT_EQ(texture->initWithImage(images[i]), fits);
        EXPECT_EQ(texture->getGLName() != 0, fits) << "nothing reaches GL for a refused image";
        // Texture and image are released on each pass, before the PNG of the same size is decoded
        // under the lowered limit.
        texture = nullptr;
        images[i] = nullptr;
        // The image readers ask the same limit.
        const Bytes png =
            dk::test::makePng({width, height, PNG_COLOR_TYPE_RGBA, 8, solid(width, height, {1, 2, 3, 4}), {}, {}});
        Image probe;
        EXPECT_EQ(probe.initWithImageData(png.data(), static_cast<int64_t>(png.size())), fits);
    }
    EXPECT_FALSE(Texture2D().initWithImage(nullptr));
    // Gathers the GPU information again without the override, so tests after this one don't see
    // the maximum of 64.
    configuration->gatherGPUInfo();
}

TEST_F(Texture2DTest, RefusedUploadsLeaveNoTexture) {
    // 4 x 4 RGBA8888 needs 64 bytes; the short level declares 63, one byte fewer than its pixels
    // need.
    Bytes pixels(4 * 4 * 4, 0);
    const MipmapInfo level{pixels.data(), static_cast<int>(pixels.size())};
    const MipmapInfo shortLevel{pixels.data(), static_cast<int>(pixels.size()) - 1};
    struct Case {
        const char* name;
        const MipmapInfo* levels;
        int count;
        PixelFormat format;
        int width;
    };
    const Case cases[] = {
        {"no level", &level, 0, PixelFormat::RGBA8888, 4},
        {"no format", &level, 1, PixelFormat::AUTO, 4},
        {"block format outside the table", &level, 1, PixelFormat::ETC, 4},
        {"PVRTC on a GPU without compressed formats", &level, 1, PixelFormat::PVRTC4, 4},
        {"zero width", &level, 1, PixelFormat::RGBA8888, 0},
        {"level shorter than its pixels", &shortLevel, 1, PixelFormat::RGBA8888, 4},
    };
    for (const Case& c : cases) {
        Texture2D texture;
        // Each refusal leaves the object as if unused: no GL name and the format still AUTO.
        EXPECT_FALSE(texture.initWithMipmaps(c.levels, c.count, c.format, c.width, 4)) << c.name;
        EXPECT_EQ(texture.getGLName(), 0u) << c.name;
        EXPECT_EQ(texture.getPixelFormat(), PixelFormat::AUTO) << c.name;
    }
}

TEST_F(Texture2DTest, AnotherUploadReplacesTheGLTexture) {
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    const Bytes red = solid(2, 2, {255, 0, 0, 255});
    // 2 x 2 RGBA8888 is 16 bytes; the 9 x 9 passed as content size has no effect on the size read
    // back.
    ASSERT_TRUE(texture->initWithData(red.data(), 16, PixelFormat::RGBA8888, 2, 2, dk::Size(9, 9)));
    const GLuint first = texture->getGLName();
    EXPECT_EQ(texture->getContentSizeInPixels(), dk::Size(2, 2)) << "the content size argument is not used";
    const Bytes green = solid(3, 1, {0, 255, 0});
    // The second upload on the same object deletes the first GL texture, which the glIsTexture
    // check below confirms; 3 RGB888 pixels on one row are 9 bytes.
    ASSERT_TRUE(texture->initWithData(green.data(), 9, PixelFormat::RGB888, 3, 1, dk::Size()));
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(drawnCentre(*texture), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(texture->getDescription(),
              "<Texture2D | Name = " + std::to_string(texture->getGLName()) +
                  " | Dimensions = 3 x 1 | Coordinates = (1.00, 1.00)>");
}

TEST_F(Texture2DTest, UpdateWithDataReplacesARectangle) {
    Texture2D empty;
    const Bytes blue = solid(2, 2, {0, 0, 255, 255});
    // An object never uploaded has no GL name, so the update is refused.
    EXPECT_FALSE(empty.updateWithData(blue.data(), 0, 0, 2, 2)) << "no GL name yet";

    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    const Bytes red = solid(2, 2, {255, 0, 0, 255});
    ASSERT_TRUE(texture->initWithData(red.data(), 16, PixelFormat::RGBA8888, 2, 2, dk::Size()));
    // Nearest filtering makes each quarter of the frame show a single texel, with no blending
    // between red and blue.
    texture->setAliasTexParameters();
    const Bytes one = solid(1, 1, {0, 0, 255, 255});
    ASSERT_TRUE(texture->updateWithData(one.data(), 1, 0, 1, 1));  // top-right texel
    dk::test::FullScreenQuad quad;
    quad.draw(texture->getGLName());
    const int w = gl().width(), h = gl().height();
    // The probe points sit in the middle of three of the four quarters: only the one at three
    // quarters across and three quarters up shows the replaced texel.
    EXPECT_EQ(pixel(w / 4, h * 3 / 4), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixel(w * 3 / 4, h * 3 / 4), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixel(w * 3 / 4, h / 4), (RGBA{255, 0, 0, 255}));
}

TEST_F(Texture2DTest, FilteringFollowsTheAntialiasFlag) {
    const Bytes pixels = solid(2, 2, {1, 2, 3, 4});
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    EXPECT_TRUE(texture->isAntialiased());
    // The texture reports antialiased until this call; called before any GL name exists, the
    // nearest filters still reach GL at the upload.
    texture->setAliasTexParameters();  // before the upload: applied by it
    ASSERT_TRUE(texture->initWithData(pixels.data(), 16, PixelFormat::RGBA8888, 2, 2, dk::Size()));
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    texture->setLinearFilter();
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // A second call finds the flag already set and leaves GL alone.
    dk::GLStateCache::bindTexture2D(texture->getGLName());
    // Changes the filter directly in GL, behind the texture, so the next call's effect, or lack of
    // one, can be seen.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    texture->setLinearFilter();
    EXPECT_EQ(boundTextureParameter(*texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

TEST_F(Texture2DTest, ContentSizeIsInPoints) {
    const float saved = _director->getContentScaleFactor();
    // At a scale factor of 2, the 200 x 100 pixels give a content size of 100 x 50 points; the
    // factor is restored at the end.
    _director->setContentScaleFactor(2.0f);
    Bytes pixels(200 * 100 * 4, 0);
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<int64_t>(pixels.size()), PixelFormat::RGBA8888, 200,
                                      100, dk::Size()));
    EXPECT_EQ(texture->getContentSize(), dk::Size(100, 50));
    EXPECT_EQ(texture->getContentSizeInPixels(), dk::Size(200, 100));
    // 32 bits per pixel for the RGBA8888 upload.
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 32);
    texture = nullptr;
    _director->setContentScaleFactor(saved);
}

TEST_F(Texture2DTest, InitWithStringChecksTheAlignmentBeforeRendering) {
    struct Case {
        const char* name;
        const char* text;
        int vertical;
        bool rendered;
    };
    // Vertical alignments 0 and 2 render; 3 and -1 are refused, as are empty and null text, and a
    // refused case leaves nothing to check.
    const Case cases[] = {
        {"vertical alignment 3", "Dunkora", 3, false},
        {"vertical alignment -1", "Dunkora", -1, false},
        {"empty text", "", 0, false},
        {"null text", nullptr, 0, false},
        {"top", "Dunkora", 0, true},
        {"bottom", "Dunkora", 2, true},
    };
    for (const Case& c : cases) {
        dk::FontDefinition definition;
        definition.fontSize = 20;
        definition.vertAlignment = static_cast<dk::TextVAlignment>(c.vertical);
        Texture2D texture;
        EXPECT_EQ(texture.initWithString(c.text, definition), c.rendered) << c.name;
        if (c.rendered) {
            EXPECT_NE(texture.getGLName(), 0u) << c.name;
            // At font size 20, a rendered texture is more than 20 pixels wide and more than 10
            // high.
            EXPECT_GT(texture.getPixelsWide(), 20) << c.name;
            EXPECT_GT(texture.getPixelsHigh(), 10) << c.name;
            EXPECT_TRUE(texture.hasPremultipliedAlpha()) << c.name;
        }
    }
}

TEST(Texture2DExtras, AlphaTextureAndNinePatchInsets) {
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    // With no companion the name is 0 and premultiplied alpha stays off; setting a non-null
    // companion turns it on.
    texture->setAlphaTexture(nullptr);
    EXPECT_EQ(texture->getAlphaTextureName(), 0u);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());

    auto first = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    auto second = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    texture->setAlphaTexture(first);
    // Two references after it is set: the test's own and the texture's.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    texture->setAlphaTexture(second);
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the companion replaced is given up, not leaked";
    EXPECT_EQ(texture->getAlphaTexture(), second);

    EXPECT_FALSE(texture->hasNinePatchInfo());
    // Two distinct pointer values serve as frame keys.
    auto* frameA = reinterpret_cast<dk::SpriteFrame*>(0x10);
    auto* frameB = reinterpret_cast<dk::SpriteFrame*>(0x20);
    texture->addSpriteFrameCapInset(frameA, dk::Rect(1, 2, 3, 4));
    ASSERT_TRUE(texture->hasNinePatchInfo());
    EXPECT_TRUE(texture->getNinePatchInsets(frameA).equals(dk::Rect(1, 2, 3, 4)));
    EXPECT_TRUE(texture->getNinePatchInsets(frameB).equals(dk::Rect::ZERO)) << "unknown frames get the texture's own";
    // The null key sets the texture's own insets, returned for any frame without its own entry;
    // adding frameA again replaces its earlier insets.
    texture->addSpriteFrameCapInset(nullptr, dk::Rect(5, 6, 7, 8));
    texture->addSpriteFrameCapInset(frameA, dk::Rect(9, 9, 9, 9));
    EXPECT_TRUE(texture->getNinePatchInsets(nullptr).equals(dk::Rect(5, 6, 7, 8)));
    EXPECT_TRUE(texture->getNinePatchInsets(frameB).equals(dk::Rect(5, 6, 7, 8)));
    EXPECT_TRUE(texture->getNinePatchInsets(frameA).equals(dk::Rect(9, 9, 9, 9)));

    texture = nullptr;
    first = nullptr;
    // Releasing the texture gives up its reference to the second companion, leaving the test's
    // only.
    EXPECT_EQ(second->getReferenceCount(), 1u);
}

TEST(Texture2DExtras, FormatTable) {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    // The table holds 13 entries; AUTO and NONE report 0 bits per pixel.
    EXPECT_EQ(table.size(), 13u);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::AUTO), 0);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::NONE), 0);
    EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(PixelFormat::PVRTC2A), 2);
    EXPECT_FALSE(table.at(PixelFormat::A8).alpha);
    EXPECT_TRUE(table.at(PixelFormat::AI88).alpha);
}

// What a person sees: a generated PNG drawn over the whole frame, texel for texel.
TEST_F(Texture2DTest, APngDrawnFullScreenReadsBackItsPixels) {
    constexpr int kSize = 8;
    Bytes pixels;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Red rises with the column, green with the row (30 up to 240), and blue alternates
            // 220 and 60 in a checkerboard, so every texel has its own colour.
            const bool light = (x + y) % 2 == 0;
            pixels.insert(pixels.end(),
                          {static_cast<uint8_t>(30 + x * 30), static_cast<uint8_t>(30 + y * 30),
                           static_cast<uint8_t>(light ? 220 : 60), 255});
        }
    }
    const Bytes png = dk::test::makePng({kSize, kSize, PNG_COLOR_TYPE_RGBA, 8, pixels, {}, {}});
    Image image;
    ASSERT_TRUE(image.initWithImageData(png.data(), static_cast<int64_t>(png.size())));
    auto texture = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    // Nearest filtering so that each texel's centre reads back unblended.
    texture->setAliasTexParameters();
    ASSERT_TRUE(texture->initWithImage(&image));

    // Through the program every upload gives the texture, over a frame measured in pixels.
    dk::GLProgram* program = texture->getGLProgram();
    ASSERT_NE(program, nullptr);
    const float w = static_cast<float>(gl().width());
    const float h = static_cast<float>(gl().height());
    dk::Mat4 projection;
    // An orthographic projection spanning the viewport in pixels, with an identity model view,
    // makes the positions below pixel coordinates.
    dk::Mat4::createOrthographicOffCenter(0, w, 0, h, -1, 1, &projection);
    _director->loadProjectionMatrix(projection, 0);
    glViewport(0, 0, gl().width(), gl().height());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Source replaces destination outright, alpha included, so the frame holds the texels as they
    // are.
    dk::GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    program->use();
    program->setBuiltinUniforms(dk::Mat4::IDENTITY);
    dk::GLStateCache::bindTexture2D(texture);
    dk::GLStateCache::enableVertexAttribs(dk::GLProgram::VERTEX_ATTRIB_FLAG_POSITION |
                                          dk::GLProgram::VERTEX_ATTRIB_FLAG_TEX_COORD);
    // Texture coordinates start at the image's top row.
    const GLfloat positions[] = {0, h, 0, 0, w, h, w, 0};
    // Texture coordinate v = 0 goes to the top vertices at y = h, so the image's first row appears
    // at the top of the frame.
    const GLfloat texCoords[] = {0, 0, 0, 1, 1, 0, 1, 1};
    // With no array buffer bound, the attribute pointers below refer to the client arrays.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(dk::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(dk::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    dk::GLStateCache::enableVertexAttribs(0);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const dk::test::Frame frame = readFrame();
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const uint8_t* p = &pixels[(row * kSize + column) * 4];
            // Samples each texel's centre: on a 64-pixel-wide frame, column 0 reads x = 4 and
            // column 7 reads x = 60.
            const int x = (2 * column + 1) * frame.width / (2 * kSize);
            const int yFromTop = (2 * row + 1) * frame.height / (2 * kSize);
            // The frame's rows count from the bottom, so the row measured from the top is flipped.
            EXPECT_EQ(frame.at(x, frame.height - 1 - yFromTop), (RGBA{p[0], p[1], p[2], p[3]}))
                << "texel " << column << ", " << row;
        }
    }
    // Saves the frame read back as a PNG.
    EXPECT_TRUE(frame.writePng("texture.png"));
}

}  // namespace
