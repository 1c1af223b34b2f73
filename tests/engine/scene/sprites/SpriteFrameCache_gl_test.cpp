// Frames of a sheet on a real texture: the frame cache reads each ".9.png" frame's border markers
// from the sheet's image, upright or turned, and refuses a frame that reaches outside the texture.
#include "engine/scene/sprites/SpriteFrameCache.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>

#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

class NinePatchSheetTest : public RendererTest {
protected:
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        RendererTest::TearDown();
    }
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.origin.x, x);
    EXPECT_FLOAT_EQ(r.origin.y, y);
    EXPECT_FLOAT_EQ(r.size.width, w);
    EXPECT_FLOAT_EQ(r.size.height, h);
}

TEST_F(NinePatchSheetTest, NinePatchFramesGetTheirInsetsOnTheTexture) {
    _director->setContentScaleFactor(1.0f);
    const int size = 32;
    Bytes pixels(std::size_t(size * size * 4), 0);
    auto mark = [&](int x, int y) { pixels[std::size_t((y * size + x) * 4 + 3)] = 255; };
    // btn.9.png, upright 10 x 10 at (0, 0): top row columns 3-6, left column rows 2-4.
    for (int x = 3; x < 7; ++x) mark(x, 0);
    for (int y = 2; y < 5; ++y) mark(0, y);
    // turned.9.png, upright 6 x 8 at (12, 0) stored turned (8 wide, 6 high): its top border runs
    // along row 0 (columns 14-16), its left border down column 19 (rows 1-3).
    for (int x = 14; x < 17; ++x) mark(x, 0);
    for (int y = 1; y < 4; ++y) mark(19, y);

    const std::string dir = makeTempDir("ninepatch-sheet");
    const Bytes png = makePng({size, size, PNG_COLOR_TYPE_RGBA, 8, pixels, {}, {}});
    writeFile(dir + "/sheet.png", std::string(png.begin(), png.end()));
    ValueMap frames;
    auto frame = [&](const char* name, const char* rect, bool rotated, const char* source) {
        ValueMap f;
        f["frame"] = Value(rect);
        f["rotated"] = Value(rotated);
        f["offset"] = Value("{0,0}");
        f["sourceSize"] = Value(source);
        frames[name] = Value(f);
    };
    frame("btn.9.png", "{{0,0},{10,10}}", false, "{10,10}");
    frame("turned.9.png", "{{12,0},{6,8}}", true, "{6,8}");
    frame("outside.9.png", "{{28,28},{10,10}}", false, "{10,10}");
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap dict;
    dict["frames"] = Value(frames);
    dict["metadata"] = Value(metadata);
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(dict, dir + "/sheet.plist"));

    Texture2D* texture = _director->getTextureCache()->addImage(dir + "/sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasNinePatchInfo()) << "the sheet's own name is not a nine-patch name";
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(dir + "/sheet.plist", texture);

    SpriteFrame* btn = cache->getSpriteFrameByName("btn.9.png");
    SpriteFrame* turned = cache->getSpriteFrameByName("turned.9.png");
    ASSERT_NE(btn, nullptr);
    ASSERT_NE(turned, nullptr);
    ASSERT_TRUE(texture->hasNinePatchInfo());
    expectRect(texture->getNinePatchInsets(btn), 3, 2, 4, 3);
    // (left border end, height - top border end, left border run, top border run)
    expectRect(texture->getNinePatchInsets(turned), 4, 3, 3, 3);
    // Reaching past the 32 x 32 image: the frame is refused.
    EXPECT_EQ(cache->getSpriteFrameByName("outside.9.png"), nullptr);
}

// A frame whose rectangle does not lie within its texture (stored turned, it covers its height
// across and its width down) is refused with a line naming it; the sheet's other frames load.
TEST_F(NinePatchSheetTest, FramesOutsideTheirTextureAreRefused) {
    const Bytes pixels(std::size_t(32 * 16 * 4), 255);
    const std::string dir = makeTempDir("sheet-bounds");
    const Bytes png = makePng({32, 16, PNG_COLOR_TYPE_RGBA, 8, pixels, {}, {}});
    writeFile(dir + "/sheet.png", std::string(png.begin(), png.end()));
    Texture2D* texture = _director->getTextureCache()->addImage(dir + "/sheet.png");
    ASSERT_NE(texture, nullptr);

    struct Case {
        const char* name;
        const char* rect;
        bool rotated;
        bool loads;
    };
    const Case cases[] = {
        {"whole.png", "{{0,0},{32,16}}", false, true},      {"corner.png", "{{24,8},{8,8}}", false, true},
        {"turned.png", "{{0,0},{16,32}}", true, true},  // 32 across, 16 down
        {"empty.png", "{{32,16},{0,0}}", false, true},      {"too wide.png", "{{1,0},{32,16}}", false, false},
        {"too low.png", "{{0,9},{8,8}}", false, false},     {"turned too long.png", "{{0,0},{32,16}}", true, false},
        {"left of it.png", "{{-1,0},{4,4}}", false, false}, {"negative width.png", "{{8,0},{-4,4}}", false, false},
    };
    ValueMap frames;
    for (const Case& c : cases) {
        ValueMap f;
        f["frame"] = Value(c.rect);
        f["rotated"] = Value(c.rotated);
        f["offset"] = Value("{0,0}");
        f["sourceSize"] = Value("{4,4}");
        frames[c.name] = Value(f);
    }
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap dict;
    dict["frames"] = Value(frames);
    dict["metadata"] = Value(metadata);

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    testing::internal::CaptureStdout();
    cache->addSpriteFramesWithDictionary(dict, texture);
    const std::string logged = testing::internal::GetCapturedStdout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache->getSpriteFrameByName(c.name) != nullptr, c.loads);
        const std::string line =
            std::string("SpriteFrameCache: frame \"") + c.name + "\" refused: its rectangle lies outside the texture\n";
        EXPECT_EQ(logged.find(line) != std::string::npos, !c.loads) << logged;
    }
}

}  // namespace
}  // namespace dk::test
