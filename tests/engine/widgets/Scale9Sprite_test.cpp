// Nine-slice sprites without drawing: how cap insets become the sprite's centre rectangle (defaults,
// corrections, trimmed frames, nine-patch textures), the inset setters, the rendering type, the
// init forms and creation from frame names.
#include "engine/widgets/Scale9Sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"

namespace dk::test {
namespace {

using ui::Scale9Sprite;
using Type = Scale9Sprite::RenderingType;

std::string text(const Rect& r) {
    return "(" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " + std::to_string(r.size.width) +
        ", " + std::to_string(r.size.height) + ")";
}

// The centre rectangle in points of the trimmed rectangle, y from the top.
void expectCentre(const Scale9Sprite* sprite, const Rect& expected) {
    ASSERT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
    const Rect got = sprite->getCenterRect();
    const float eps = 1e-3f;
    EXPECT_NEAR(got.origin.x, expected.origin.x, eps) << text(got);
    EXPECT_NEAR(got.origin.y, expected.origin.y, eps) << text(got);
    EXPECT_NEAR(got.size.width, expected.size.width, eps) << text(got);
    EXPECT_NEAR(got.size.height, expected.size.height, eps) << text(got);
}

void expectUnsliced(const Scale9Sprite* sprite) {
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::QUAD);
    EXPECT_TRUE(sprite->getCenterRectNormalized().equals(Rect(0, 0, 1, 1))) << text(sprite->getCenterRectNormalized());
}

// x of the 4 mesh columns and y of the 4 mesh rows (from the bottom) of a sliced sprite.
void expectGrid(const Sprite* sprite, const float (&xs)[4], const float (&ys)[4]) {
    const PolygonInfo& poly = sprite->getPolygonInfo();
    ASSERT_EQ(poly.triangles.vertCount, 16);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(col));
            EXPECT_NEAR(poly.triangles.verts[4 * row + col].position.x, xs[col], 1e-3f);
            EXPECT_NEAR(poly.triangles.verts[4 * row + col].position.y, ys[row], 1e-3f);
        }
    }
}

class Scale9SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->setContentScaleFactor(1.0f); }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        Director::getInstance()->setContentScaleFactor(1.0f);
    }

    // A frame on no texture (pixels = points at scale 1).
    static SpriteFrame* frame(const Rect& rect, const Vec2& offset, const Size& untrimmed, bool rotated = false,
                              Texture2D* texture = nullptr) {
        return SpriteFrame::createWithTexture(texture, rect, rotated, offset, untrimmed);
    }
    static SpriteFrame* plain(float w, float h) { return frame(Rect(0, 0, w, h), Vec2(), Size(w, h)); }

    static Scale9Sprite* sliced(SpriteFrame* f, const Rect& insets = Rect::ZERO) {
        Scale9Sprite* sprite = Scale9Sprite::create();
        EXPECT_NE(sprite, nullptr);
        if (sprite) {
            EXPECT_TRUE(sprite->initWithSpriteFrame(f, insets));
        }
        return sprite;
    }

    // A texture that was never uploaded: enough to carry nine-patch insets.
    static Texture2D* bareTexture() {
        auto* texture = new Texture2D();
        texture->autorelease();
        return texture;
    }
};

TEST_F(Scale9SpriteTest, ZeroInsetsAreAThirdOfThePictureOnEachSide) {
    Scale9Sprite* sprite = sliced(plain(90, 60));
    ASSERT_NE(sprite, nullptr);
    // left 30, top 20, right 90 - 30 - 30 = 30, bottom 60 - 20 - 20 = 20
    expectCentre(sprite, Rect(30, 20, 30, 20));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(90, 60)));

    // Stretched, the borders keep 30 and 20 points and only the middle grows.
    sprite->setContentSize(Size(300, 200));
    expectGrid(sprite, {0, 30, 270, 300}, {0, 20, 180, 200});
}

TEST_F(Scale9SpriteTest, OutOfRangeInsetsAreCorrectedNotRefused) {
    struct Case {
        const char* what;
        Rect given;
        Rect centre;
    };
    const Case cases[] = {
        {"inside", Rect(10, 5, 40, 30), Rect(10, 5, 40, 30)},
        {"wider and higher than the picture", Rect(10, 5, 200, 100), Rect(10, 5, 1, 1)},
        {"origin past the right and bottom", Rect(100, 70, 20, 20), Rect(0, 0, 20, 20)},
        {"origin on the far edges is still inside", Rect(90, 60, 0, 0), Rect(90, 60, 0, 0)},
        {"width exactly the picture's", Rect(0, 0, 90, 61), Rect(0, 0, 90, 1)},
        // The origin is kept, the far border clipped to the picture.
        {"reaching past the right", Rect(80, 10, 30, 10), Rect(80, 10, 10, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = sliced(plain(90, 60), c.given);
        ASSERT_NE(sprite, nullptr);
        if (c.centre.size.width == 0.0f) {
            // A zero-sized centre at the far corner: stored, but the mesh has nothing to stretch.
            EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);
            continue;
        }
        expectCentre(sprite, c.centre);
    }
}

TEST_F(Scale9SpriteTest, InsetSettersReplaceOneSideAndKeepTheOthers) {
    struct Case {
        const char* what;
        void (Scale9Sprite::*setter)(float);
        Rect centre;
    };
    // From the default 30 / 20 / 30 / 20 of a 90 x 60 picture.
    const Case cases[] = {
        {"left", &Scale9Sprite::setInsetLeft, Rect(10, 20, 50, 20)},
        {"top", &Scale9Sprite::setInsetTop, Rect(30, 10, 30, 30)},
        {"right", &Scale9Sprite::setInsetRight, Rect(30, 20, 50, 20)},
        {"bottom", &Scale9Sprite::setInsetBottom, Rect(30, 20, 30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = sliced(plain(90, 60));
        ASSERT_NE(sprite, nullptr);
        (sprite->*c.setter)(10);
        expectCentre(sprite, c.centre);
    }

    // All four one by one, as a panel is set up.
    Scale9Sprite* panel = sliced(plain(90, 60));
    panel->setInsetLeft(5);
    panel->setInsetTop(6);
    panel->setInsetRight(7);
    panel->setInsetBottom(8);
    expectCentre(panel, Rect(5, 6, 78, 46));
}

TEST_F(Scale9SpriteTest, SimpleRenderingDrawsUnslicedAndKeepsInsetsForLater) {
    Scale9Sprite* sprite = sliced(plain(90, 60));
    ASSERT_NE(sprite, nullptr);
    sprite->setRenderingType(Type::SIMPLE);
    expectUnsliced(sprite);

    // In simple mode an inset changes nothing visible...
    sprite->setInsetLeft(10);
    expectUnsliced(sprite);
    sprite->setCapInsets(Rect(1, 2, 3, 4));
    expectUnsliced(sprite);
    sprite->setInsetLeft(10);  // back to the stored 10 / 20 / 30 / 20 below
    sprite->setInsetTop(20);
    sprite->setInsetRight(30);
    sprite->setInsetBottom(20);
    expectUnsliced(sprite);

    // ...and slice mode then uses it.
    sprite->setRenderingType(Type::SLICE);
    expectCentre(sprite, Rect(10, 20, 50, 20));

    // Setting the current type again leaves everything as it is.
    sprite->setCenterRect(Rect(1, 1, 1, 1));
    sprite->setRenderingType(Type::SLICE);
    expectCentre(sprite, Rect(1, 1, 1, 1));

    // A new sprite set to simple before its picture arrives gets the default insets with it.
    Scale9Sprite* late = Scale9Sprite::create();
    ASSERT_NE(late, nullptr);
    late->setRenderingType(Type::SIMPLE);
    EXPECT_TRUE(late->initWithSpriteFrame(plain(90, 60), Rect::ZERO));
    expectUnsliced(late);
    late->setRenderingType(Type::SLICE);
    expectCentre(late, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteTest, PolygonSpritesRefuseRenderingTypeAndCentre) {
    SpriteFrame* polygonFrame = plain(100, 50);
    V3F_C4B_T2F verts[3];
    verts[1].position = Vec3(60, 0, 0);
    verts[2].position = Vec3(10, 50, 0);
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo borrowed;
    borrowed.setTriangles({verts, indices, 3, 3});
    polygonFrame->setPolygonInfo(borrowed);

    Scale9Sprite* sprite = sliced(polygonFrame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    sprite->setRenderingType(Type::SIMPLE);
    sprite->setCapInsets(Rect(10, 10, 10, 10));
    sprite->setInsetLeft(5);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::POLYGON);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 3);

    // The refused type stayed slice: a plain frame shown next is sliced.
    sprite->setSpriteFrame(plain(90, 60), Rect::ZERO);
    expectCentre(sprite, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteTest, TrimmedFramesGetTheirCentreMovedIntoTheTrimmedRectangle) {
    // 100 x 100 untrimmed, 60 x 40 kept, offset (5, -3): the kept picture's left edge lies 25 points
    // from the untrimmed left, its top edge 33 points from the untrimmed top.
    struct Case {
        const char* what;
        Rect insets;
        Rect centre;
    };
    const Case cases[] = {
        {"inside the kept picture", Rect(30, 40, 20, 10), Rect(5, 7, 20, 10)},
        {"starting in the trimmed margin", Rect(10, 20, 30, 30), Rect(0, 0, 15, 17)},
        {"ending in the trimmed margin", Rect(60, 50, 40, 40), Rect(35, 17, 25, 23)},
        {"default thirds", Rect::ZERO, Rect(100.0f / 3 - 25, 100.0f / 3 - 33, 100.0f / 3, 100.0f / 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = sliced(frame(Rect(0, 0, 60, 40), Vec2(5, -3), Size(100, 100)), c.insets);
        ASSERT_NE(sprite, nullptr);
        expectCentre(sprite, c.centre);
    }
}

TEST_F(Scale9SpriteTest, ACentreOutsideTheKeptPictureStaysInsideItsEdges) {
    // 90 x 30 untrimmed, only its left 20 points kept: the default centre starts at x 30, past the
    // kept picture's right edge. It is pinned to that edge with no width, instead of slicing
    // outside the frame.
    Scale9Sprite* sprite = sliced(frame(Rect(0, 0, 20, 30), Vec2(-35, 0), Size(90, 30)));
    ASSERT_NE(sprite, nullptr);
    expectCentre(sprite, Rect(20, 10, 0, 10));
    sprite->setContentSize(Size(180, 30));
    const PolygonInfo& poly = sprite->getPolygonInfo();
    ASSERT_EQ(poly.triangles.vertCount, 16);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(poly.triangles.verts[i].position.x, 0.0f);
        EXPECT_LE(poly.triangles.verts[i].position.x, 20.0f);
    }
}

TEST_F(Scale9SpriteTest, NinePatchTexturesBringTheirOwnInsets) {
    Texture2D* texture = bareTexture();
    // A 52 x 42 picture with its one-pixel marker border, at (4, 6) of the texture.
    SpriteFrame* f = frame(Rect(4, 6, 52, 42), Vec2(), Size(52, 42), false, texture);
    texture->addSpriteFrameCapInset(f, Rect(20, 10, 10, 15));

    Scale9Sprite* sprite = sliced(f, Rect(5, 5, 5, 5));
    ASSERT_NE(sprite, nullptr);
    const Rect& r = sprite->getTextureRect();
    EXPECT_FLOAT_EQ(r.origin.x, 5.3f);
    EXPECT_FLOAT_EQ(r.origin.y, 7.3f);
    EXPECT_FLOAT_EQ(r.size.width, 50.0f);
    EXPECT_FLOAT_EQ(r.size.height, 40.0f);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(50, 40)));
    // The passed (5, 5, 5, 5) is ignored.
    expectCentre(sprite, Rect(20, 10, 10, 15));

    // Once nine-patch, insets passed to later inits stay ignored; the setters still work.
    EXPECT_TRUE(sprite->initWithSpriteFrame(plain(90, 60), Rect(5, 5, 5, 5)));
    expectUnsliced(sprite);
    sprite->setInsetLeft(10);
    EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::SLICE9);

    // A stored picture turned a quarter keeps its turn when the border is cut away.
    Texture2D* turnedTexture = bareTexture();
    SpriteFrame* turned = frame(Rect(0, 0, 42, 52), Vec2(), Size(42, 52), true, turnedTexture);
    turnedTexture->addSpriteFrameCapInset(turned, Rect(10, 20, 15, 10));
    Scale9Sprite* turnedSprite = sliced(turned, Rect::ZERO);
    ASSERT_NE(turnedSprite, nullptr);
    EXPECT_TRUE(turnedSprite->isTextureRectRotated());
    EXPECT_TRUE(turnedSprite->getContentSize().equals(Size(40, 50)));
    expectCentre(turnedSprite, Rect(10, 20, 15, 10));
}

TEST_F(Scale9SpriteTest, NinePatchDataWithoutInsetsForTheFrameLeavesThePassedOnes) {
    Texture2D* texture = bareTexture();
    SpriteFrame* marked = frame(Rect(0, 0, 30, 30), Vec2(), Size(30, 30), false, texture);
    SpriteFrame* other = frame(Rect(40, 0, 90, 60), Vec2(), Size(90, 60), false, texture);
    texture->addSpriteFrameCapInset(marked, Rect(10, 10, 10, 10));
    ASSERT_TRUE(texture->hasNinePatchInfo());

    Scale9Sprite* sprite = sliced(other, Rect(10, 5, 40, 30));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(40, 0, 90, 60))) << "not cut";
    expectCentre(sprite, Rect(10, 5, 40, 30));
}

TEST_F(Scale9SpriteTest, ANewPictureIsSlicedAfreshEvenWithTheSameProportions) {
    // Both pictures get the default thirds: the same centre as fractions.
    Scale9Sprite* sprite = sliced(plain(90, 60));
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->initWithSpriteFrame(plain(30, 30), Rect::ZERO));
    expectCentre(sprite, Rect(10, 10, 10, 10));
    sprite->setContentSize(Size(300, 90));
    expectGrid(sprite, {0, 10, 290, 300}, {0, 10, 80, 90});
    // Texture coordinates follow the new picture (no texture here, so compare with a fresh one).
    Scale9Sprite* fresh = sliced(plain(30, 30));
    fresh->setContentSize(Size(300, 90));
    const auto& a = sprite->getPolygonInfo().triangles;
    const auto& b = fresh->getPolygonInfo().triangles;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(a.verts[i].texCoord.u, b.verts[i].texCoord.u);
        EXPECT_FLOAT_EQ(a.verts[i].texCoord.v, b.verts[i].texCoord.v);
    }
}

TEST_F(Scale9SpriteTest, InitFormsAnswerAsTheSpritesAndStillSetUp) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->initWithSpriteFrame(nullptr, Rect::ZERO));
    EXPECT_FALSE(sprite->initWithSpriteFrameName("no-such-frame.png", Rect::ZERO));
    EXPECT_FALSE(sprite->initWithFile("", Rect::ZERO, Rect::ZERO));
    EXPECT_FALSE(sprite->initWithFile(Rect::ZERO, ""));
    EXPECT_FALSE(sprite->initWithFile(""));

    // Without a sprite: an empty picture of the rect's size with the given insets.
    EXPECT_TRUE(sprite->init(nullptr, Rect(0, 0, 90, 60), false, Vec2(), Size(), Rect(10, 5, 40, 30)));
    expectCentre(sprite, Rect(10, 5, 40, 30));
    EXPECT_TRUE(sprite->init(nullptr, Rect(0, 0, 90, 60), Rect::ZERO));
    expectCentre(sprite, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteTest, SpriteFramesAndUpdatesApplyTheirInsets) {
    Scale9Sprite* sprite = sliced(plain(30, 30));
    ASSERT_NE(sprite, nullptr);
    sprite->setSpriteFrame(plain(90, 60), Rect(10, 5, 40, 30));
    expectCentre(sprite, Rect(10, 5, 40, 30));

    // Rect, offset and untrimmed size are points; the frame made from them holds pixels.
    Director::getInstance()->setContentScaleFactor(2.0f);
    Sprite* source = Sprite::create();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(
        sprite->updateWithSprite(source, Rect(2, 3, 40, 20), false, Vec2(1, -1), Size(50, 30), Rect(10, 8, 20, 10)));
    SpriteFrame* shown = sprite->getSpriteFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->getRectInPixels().equals(Rect(4, 6, 80, 40)));
    EXPECT_TRUE(shown->getOffsetInPixels().equals(Vec2(2, -2)));
    EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(Size(100, 60)));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(2, 3, 40, 20)));
    EXPECT_EQ(shown->getTexture(), source->getTexture());
    // The kept 40 x 20 starts 6 points from the untrimmed 50 x 30's left and top.
    expectCentre(sprite, Rect(4, 2, 20, 10));

    // The short form: no offset, untrimmed = the rect.
    EXPECT_TRUE(sprite->updateWithSprite(source, Rect(0, 0, 30, 30), false, Rect::ZERO));
    EXPECT_TRUE(sprite->getUntrimmedContentSize().equals(Size(30, 30)));
    expectCentre(sprite, Rect(10, 10, 10, 10));
}

class Scale9SpriteFramesTest : public Scale9SpriteTest {
protected:
    void SetUp() override {
        Scale9SpriteTest::SetUp();
        ValueMap f;
        f["frame"] = Value("{{0,0},{90,60}}");
        f["offset"] = Value("{0,0}");
        f["sourceSize"] = Value("{90,60}");
        ValueMap frames;
        frames["panel.png"] = Value(f);
        ValueMap metadata;
        metadata["format"] = Value(2);
        ValueMap dict;
        dict["frames"] = Value(frames);
        dict["metadata"] = Value(metadata);
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(dict, nullptr);
        ASSERT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("panel.png"), nullptr);
    }
};

TEST_F(Scale9SpriteFramesTest, CreatedFromAFrameName) {
    Scale9Sprite* defaults = Scale9Sprite::createWithSpriteFrameName("panel.png");
    ASSERT_NE(defaults, nullptr);
    expectCentre(defaults, Rect(30, 20, 30, 20));

    Scale9Sprite* button = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(16, 16, 58, 28));
    ASSERT_NE(button, nullptr);
    expectCentre(button, Rect(16, 16, 58, 28));
    EXPECT_EQ(button->getReferenceCount(), 1u) << "autoreleased only";

    // The sprite's own name form slices with the defaults too.
    Scale9Sprite* reused = Scale9Sprite::create();
    EXPECT_TRUE(reused->initWithSpriteFrameName("panel.png"));
    expectCentre(reused, Rect(30, 20, 30, 20));
}

TEST_F(Scale9SpriteFramesTest, AnUnknownFrameNameGivesNullAndTheShortFormLogsIt) {
    testing::internal::CaptureStdout();
    Scale9Sprite* withInsets = Scale9Sprite::createWithSpriteFrameName("missing.png", Rect(1, 1, 1, 1));
    const std::string quiet = testing::internal::GetCapturedStdout();
    EXPECT_EQ(withInsets, nullptr);
    EXPECT_EQ(quiet.find("Could not allocate Scale9Sprite()"), std::string::npos) << quiet;

    testing::internal::CaptureStdout();
    Scale9Sprite* plainForm = Scale9Sprite::createWithSpriteFrameName("missing.png");
    const std::string logged = testing::internal::GetCapturedStdout();
    EXPECT_EQ(plainForm, nullptr);
    EXPECT_NE(logged.find("Could not allocate Scale9Sprite()\n"), std::string::npos) << logged;
}

}  // namespace
}  // namespace dk::test
