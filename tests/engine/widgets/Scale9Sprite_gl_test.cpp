// Nine-slice sprites on real textures. A 30 x 30 button frame and the game's "button_metal.png",
// each drawn at its own size and stretched wide and tall, written as scale9.png: the stretched
// corners match the unstretched ones pixel for pixel, the edges stretch along one axis only. A
// nine-patch file shows its picture without the marker border. And the init forms that take a
// rectangle of another sprite's texture work in points at a content scale of 2.
#include "engine/widgets/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

using ui::Scale9Sprite;

const RGBA kBlack{0, 0, 0, 255};
const RGBA kRing{240, 150, 40, 255};
const RGBA kNavy{30, 50, 110, 255};
const RGBA kGrey{190, 190, 190, 255};
const RGBA kRed{230, 30, 30, 255};
const RGBA kGreen{30, 200, 60, 255};
const RGBA kYellow{240, 220, 40, 255};
const RGBA kMagenta{210, 50, 200, 255};
const RGBA kTeal{20, 150, 150, 255};
const RGBA kWhite{255, 255, 255, 255};

// An RGBA picture in memory, rows top first as image files store them.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h * 4), 0) {}
    void fill(int x, int y, int w, int h, RGBA c) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                std::uint8_t* p = &pixels[static_cast<std::size_t>((j * width + i) * 4)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
                p[3] = c.a;
            }
        }
    }
};

// The 30 x 30 button frame: a 2-pixel ring, navy borders 10 pixels deep around a grey centre, and
// a coloured 3 x 3 mark 4 pixels in from each corner (a scaled or swapped corner moves or
// recolours its mark).
Canvas buttonFrame() {
    Canvas c(30, 30);
    c.fill(0, 0, 30, 30, kRing);
    c.fill(2, 2, 26, 26, kNavy);
    c.fill(10, 10, 10, 10, kGrey);
    c.fill(4, 4, 3, 3, kRed);
    c.fill(23, 4, 3, 3, kGreen);
    c.fill(4, 23, 3, 3, kYellow);
    c.fill(23, 23, 3, 3, kMagenta);
    return c;
}

std::string resDir() { return (std::filesystem::path(dk::test::buildDir()) / "res").string(); }

struct Box {
    int x, y, w, h;
};

class Scale9SpriteGLTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        _director->setContentScaleFactor(1.0f);
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        if (_director) _director->setContentScaleFactor(1.0f);
        SceneFrameTest::TearDown();
    }

    Texture2D* textureFrom(const Canvas& canvas, const std::string& key) {
        auto image = dk::RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(image->initWithRawData(canvas.pixels.data(), static_cast<std::int64_t>(canvas.pixels.size()),
                                           canvas.width, canvas.height, 8, false));
        Texture2D* texture = _director->getTextureCache()->addImage(image, key);
        return texture;
    }

    // Places a sprite by its bottom-left corner at the given size.
    static Scale9Sprite* place(Scene* scene, Scale9Sprite* sprite, const Box& box) {
        if (!sprite) return nullptr;
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(float(box.x), float(box.y));
        sprite->setContentSize(Size(float(box.w), float(box.h)));
        scene->addChild(sprite);
        return sprite;
    }

    // Each corner block (cw x ch) of the stretched box equals the same block of the unstretched one.
    static void expectSameCorners(const Frame& frame, const Box& natural, const Box& stretched, int cw, int ch) {
        struct Corner {
            const char* what;
            bool right, top;
        };
        for (const Corner& c : {Corner{"bottom-left", false, false}, Corner{"bottom-right", true, false},
                                Corner{"top-left", false, true}, Corner{"top-right", true, true}}) {
            SCOPED_TRACE(c.what);
            int mismatches = 0;
            for (int j = 0; j < ch; ++j) {
                for (int i = 0; i < cw; ++i) {
                    const int nx = natural.x + (c.right ? natural.w - cw : 0) + i;
                    const int ny = natural.y + (c.top ? natural.h - ch : 0) + j;
                    const int sx = stretched.x + (c.right ? stretched.w - cw : 0) + i;
                    const int sy = stretched.y + (c.top ? stretched.h - ch : 0) + j;
                    if (!near(frame.at(sx, sy), frame.at(nx, ny), 2) && mismatches++ < 5) {
                        ADD_FAILURE() << "corner pixel (" << i << ", " << j << ") is " << frame.at(sx, sy)
                                      << ", unstretched " << frame.at(nx, ny);
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }

    // Probes of the 30 x 30 button frame drawn into the box (texture rows counted from the top).
    static void expectButtonFrame(const Frame& frame, const Box& b) {
        const int right = b.x + b.w - 1;
        const int top = b.y + b.h - 1;
        const int midX = b.x + b.w / 2;
        const int midY = b.y + b.h / 2;
        const PixelProbe probes[] = {
            {"top-left mark, 5 in", b.x + 5, top - 5, kRed},
            {"right of the top-left mark", b.x + 7, top - 5, kNavy},
            {"below the top-left mark", b.x + 5, top - 7, kNavy},
            {"top-right mark", right - 5, top - 5, kGreen},
            {"left of the top-right mark", right - 7, top - 5, kNavy},
            {"bottom-left mark", b.x + 5, b.y + 5, kYellow},
            {"above the bottom-left mark", b.x + 5, b.y + 7, kNavy},
            {"bottom-right mark", right - 5, b.y + 5, kMagenta},
            {"left ring", b.x, midY, kRing},
            {"right ring", right, midY, kRing},
            {"bottom ring", midX, b.y, kRing},
            {"top ring", midX, top, kRing},
            {"left border stays 10 deep", b.x + 9, midY, kNavy},
            {"centre starts 10 in from the left", b.x + 10, midY, kGrey},
            {"centre ends 10 in from the right", right - 10, midY, kGrey},
            {"right border", right - 9, midY, kNavy},
            {"top border stays 10 deep", midX, top - 9, kNavy},
            {"centre starts 10 below the top", midX, top - 10, kGrey},
            {"bottom border", midX, b.y + 9, kNavy},
            {"centre", midX, midY, kGrey},
            {"left of the box", b.x - 1, midY, kBlack},
            {"right of the box", right + 1, midY, kBlack},
            {"above the box", midX, top + 1, kBlack},
            {"below the box", midX, b.y - 1, kBlack},
        };
        expectPixels(frame, probes);
    }
};

TEST_F(Scale9SpriteGLTest, ButtonFramesStretchWithUnscaledCorners) {
    // The button frame as a sheet frame, sharp-edged so every probe hits one texel.
    Canvas sheet(64, 40);
    const Canvas button = buttonFrame();
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 30; ++i) {
            const std::uint8_t* p = &button.pixels[static_cast<std::size_t>((j * 30 + i) * 4)];
            sheet.fill(20 + i, 5 + j, 1, 1, RGBA{p[0], p[1], p[2], p[3]});
        }
    }
    Texture2D* sheetTexture = textureFrom(sheet, "scale9-test-sheet");
    ASSERT_NE(sheetTexture, nullptr);
    sheetTexture->setAliasTexParameters();
    ValueMap f;
    f["frame"] = Value("{{20,5},{30,30}}");
    f["offset"] = Value("{0,0}");
    f["sourceSize"] = Value("{30,30}");
    ValueMap frames;
    frames["button30.png"] = Value(f);
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap dict;
    dict["frames"] = Value(frames);
    dict["metadata"] = Value(metadata);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dict, sheetTexture);

    // The game's metal button, 120 x 60 with default insets: 40 x 20 corners.
    const std::string sd = resDir() + "/sd/";
    Texture2D* menuItems = _director->getTextureCache()->addImage(sd + "menu_items.webp");
    ASSERT_NE(menuItems, nullptr) << sd << "menu_items.webp: build the resources target first";
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sd + "menu_items.plist", menuItems);

    // A nine-patch picture file: 1-pixel marker border (top and left runs over pixels 11..20), a
    // 30 x 30 picture inside with a 2-pixel teal ring around white.
    const std::string dir = makeTempDir("scale9");
    Canvas patch(32, 32);
    patch.fill(11, 0, 10, 1, kBlack);
    patch.fill(0, 11, 1, 10, kBlack);
    patch.fill(1, 1, 30, 30, kTeal);
    patch.fill(3, 3, 26, 26, kWhite);
    PngSpec png;
    png.width = patch.width;
    png.height = patch.height;
    png.pixels = patch.pixels;
    const Bytes bytes = makePng(png);
    writeFile(dir + "/panel.9.png", std::string(bytes.begin(), bytes.end()));

    Scene* scene = Scene::create();
    const Box small{20, 660, 30, 30}, wide{20, 520, 300, 90}, tall{20, 60, 60, 300};
    const Box metal{400, 650, 120, 60}, metalWide{400, 520, 300, 90}, metalTall{400, 60, 120, 300};
    const Box patchBox{800, 520, 200, 90};
    for (const Box& b : {small, wide, tall}) place(scene, Scale9Sprite::createWithSpriteFrameName("button30.png"), b);
    for (const Box& b : {metal, metalWide, metalTall})
        ASSERT_NE(place(scene, Scale9Sprite::createWithSpriteFrameName("button_metal.png"), b), nullptr);

    Scale9Sprite* fromFile = Scale9Sprite::create();
    ASSERT_NE(fromFile, nullptr);
    ASSERT_TRUE(fromFile->initWithFile(dir + "/panel.9.png", Rect::ZERO, Rect(2, 2, 2, 2)));
    ASSERT_NE(fromFile->getTexture(), nullptr);
    ASSERT_TRUE(fromFile->getTexture()->hasNinePatchInfo());
    fromFile->getTexture()->setAliasTexParameters();
    // The marker runs (11, 11, 10, 10) win over the (2, 2, 2, 2) passed; the border is cut away.
    const Rect centre = fromFile->getCenterRect();
    EXPECT_NEAR(centre.origin.x, 11.0f, 1e-3f);
    EXPECT_NEAR(centre.origin.y, 11.0f, 1e-3f);
    EXPECT_NEAR(centre.size.width, 10.0f, 1e-3f);
    EXPECT_NEAR(centre.size.height, 10.0f, 1e-3f);
    EXPECT_TRUE(fromFile->getUntrimmedContentSize().equals(Size(30, 30)));
    place(scene, fromFile, patchBox);

    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("scale9.png"));

    {
        SCOPED_TRACE("button frame, own size");
        expectButtonFrame(frame, small);
    }
    {
        SCOPED_TRACE("button frame, 300 x 90");
        expectButtonFrame(frame, wide);
        expectSameCorners(frame, small, wide, 10, 10);
    }
    {
        SCOPED_TRACE("button frame, 60 x 300");
        expectButtonFrame(frame, tall);
        expectSameCorners(frame, small, tall, 10, 10);
    }
    {
        SCOPED_TRACE("metal button, 300 x 90");
        expectSameCorners(frame, metal, metalWide, 40, 20);
        // The middle column stretches: the same colour at the centre as in the unstretched one.
        expectPixel(frame, metalWide.x + 150, metalWide.y + 45, frame.at(metal.x + 60, metal.y + 30), 3);
    }
    {
        SCOPED_TRACE("metal button, 120 x 300");
        expectSameCorners(frame, metal, metalTall, 40, 20);
    }
    {
        SCOPED_TRACE("nine-patch file, 200 x 90");
        const Box& b = patchBox;
        const PixelProbe probes[] = {
            {"left edge: the picture's ring, no marker", b.x, b.y + 45, kTeal},
            {"top edge at the marker run", b.x + 100, b.y + b.h - 1, kTeal},
            {"top-left corner", b.x, b.y + b.h - 1, kTeal},
            {"ring stays 2 deep", b.x + 2, b.y + 45, kWhite},
            {"right edge", b.x + b.w - 1, b.y + 45, kTeal},
            {"inside", b.x + 100, b.y + 45, kWhite},
            {"left of it", b.x - 1, b.y + 45, kBlack},
        };
        expectPixels(frame, probes);
    }
}

TEST_F(Scale9SpriteGLTest, RectanglesOfAnotherSpritesTextureAreInPoints) {
    _director->setContentScaleFactor(2.0f);
    Canvas canvas(64, 32);
    canvas.fill(0, 0, 64, 32, kTeal);
    Texture2D* texture = textureFrom(canvas, "scale9-points");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->getContentSize().equals(Size(32, 16)));
    Sprite* source = Sprite::createWithTexture(texture);
    ASSERT_NE(source, nullptr);

    // A zero rectangle: the whole texture, 32 x 16 points.
    Scale9Sprite* whole = Scale9Sprite::create();
    ASSERT_TRUE(whole->init(source, Rect::ZERO, Rect::ZERO));
    EXPECT_TRUE(whole->getTextureRect().equals(Rect(0, 0, 32, 16)));
    EXPECT_TRUE(whole->getContentSize().equals(Size(32, 16)));
    EXPECT_TRUE(whole->getSpriteFrame()->getRectInPixels().equals(Rect(0, 0, 64, 32)));
    EXPECT_EQ(whole->getTexture(), texture);

    // A rectangle with a trimming offset and untrimmed size, all points.
    Scale9Sprite* part = Scale9Sprite::create();
    ASSERT_TRUE(part->init(source, Rect(4, 2, 20, 10), false, Vec2(1, 1), Size(24, 14), Rect(6, 4, 12, 6)));
    EXPECT_TRUE(part->getSpriteFrame()->getRectInPixels().equals(Rect(8, 4, 40, 20)));
    EXPECT_TRUE(part->getContentSize().equals(Size(24, 14)));
    // The kept 20 x 10 starts 3 points from the untrimmed left and 1 from its top.
    ASSERT_EQ(part->getRenderMode(), Sprite::RenderMode::SLICE9);
    const Rect centre = part->getCenterRect();
    EXPECT_NEAR(centre.origin.x, 3.0f, 1e-4f);
    EXPECT_NEAR(centre.origin.y, 3.0f, 1e-4f);
    EXPECT_NEAR(centre.size.width, 12.0f, 1e-4f);
    EXPECT_NEAR(centre.size.height, 6.0f, 1e-4f);

    // From a batch node: a rectangle of the batch node's texture.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    Scale9Sprite* batched = Scale9Sprite::create();
    ASSERT_TRUE(batched->initWithBatchNode(batch, Rect(0, 0, 30, 15), Rect::ZERO));
    EXPECT_EQ(batched->getTexture(), texture);
    EXPECT_TRUE(batched->getContentSize().equals(Size(30, 15)));
    EXPECT_TRUE(batched->getSpriteFrame()->getRectInPixels().equals(Rect(0, 0, 60, 30)));
    ASSERT_EQ(batched->getRenderMode(), Sprite::RenderMode::SLICE9);
    EXPECT_NEAR(batched->getCenterRect().size.width, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace dk::test
