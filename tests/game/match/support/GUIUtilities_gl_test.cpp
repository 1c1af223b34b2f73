// The screens' helpers: font presets, hit tests with margins, cropping a frame to a shape, copying a
// sprite, round avatars, programs down a tree. And cover-fitting a picture into a node: the larger
// of the two ratios wins, so the picture covers the node and is cropped on the other axis, centred.
#include "game/match/support/GUIUtilities.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/RendererFixture.h"

namespace {

class CoverSpriteTest : public dk::test::RendererTest {};

// The larger ratio wins. For 96 x 32 in 1500 x 750: 1500/96 = 15.625 and 750/32 = 23.4375, so the
// scale is 23.4375 and the picture becomes 2250 x 750, with 375 hanging over on each side. For 400
// x 300: 3.75 beats 2.5, giving 1500 x 1125 and 187.5 over at the top and bottom. With equal
// ratios (1000/1500 = 500/750) either one gives the same scale.
TEST_F(CoverSpriteTest, TheLargerRatioCoversTheParentFromItsCentre) {
    struct Case {
        dk::Size parent, picture;
        float scale;
    };
    const Case cases[] = {
        {{1500, 750}, {96, 32}, 750.0f / 32},  // wider than the parent: by height, cropped left and right
        {{1500, 750}, {101, 37}, 750.0f / 37},  // the same with an odd size
        {{1000, 500}, {1500, 750}, 1000.0f / 1500},  // the same shape, smaller
        {{1500, 750}, {400, 300}, 1500.0f / 400},  // taller than the parent: by width, cropped top and bottom
    };
    for (const Case& c : cases) {
        // Each case has a different picture width, so the width alone identifies a failing case.
        SCOPED_TRACE(c.picture.width);
        dk::Node* parent = dk::Node::create();
        parent->setContentSize(c.parent);
        dk::Sprite* picture = dk::Sprite::create();
        ASSERT_NE(picture, nullptr);
        picture->setContentSize(c.picture);
        GUIUtilities::addCoverSprite(picture, parent);
        EXPECT_EQ(picture->getParent(), parent);
        EXPECT_FLOAT_EQ(picture->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(picture->getScaleY(), c.scale);
        // The 0.01 slack absorbs float rounding: 37 × (750/37) can land a few ulps under 750 even
        // though that axis is meant to fit exactly.
        EXPECT_GE(c.picture.width * c.scale, c.parent.width - 0.01f);
        EXPECT_GE(c.picture.height * c.scale, c.parent.height - 0.01f);
        EXPECT_EQ(picture->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
        // The anchor is 0.5 and the position is the parent's centre, so the overhang on the
        // cropped axis is split equally between both sides.
        EXPECT_EQ(picture->getPosition(), dk::Vec2(c.parent.width / 2, c.parent.height / 2));
    }
}

// A zero-size picture would divide by zero in either ratio, so it is attached at scale 1. Neither
// null call may crash. The final count of one child shows that the null picture added nothing to
// the parent.
TEST_F(CoverSpriteTest, APictureWithoutSizeIsAddedUnscaledAndNullsAreIgnored) {
    dk::Node* parent = dk::Node::create();
    parent->setContentSize(dk::Size(1500, 750));
    dk::Sprite* empty = dk::Sprite::create();
    empty->setContentSize(dk::Size(0, 0));
    GUIUtilities::addCoverSprite(empty, parent);
    EXPECT_EQ(empty->getParent(), parent);
    EXPECT_FLOAT_EQ(empty->getScaleX(), 1.0f);
    GUIUtilities::addCoverSprite(nullptr, parent);
    GUIUtilities::addCoverSprite(dk::Sprite::create(), nullptr);
    EXPECT_EQ(parent->getChildren().size(), 1u);
}

}  // namespace

namespace {

// The tests below rely on this fixture for a visible height of 750 and for named frames such as
// button_noted.png being in the SpriteFrameCache.
class GUIHelpers : public guitest::GUISceneTest {};

// Rect::equals gives no readable failure message, so the actual rectangle is streamed on failure.
void expectRect(const dk::Rect& got, const dk::Rect& want) {
    EXPECT_TRUE(got.equals(want)) << "(" << got.origin.x << ", " << got.origin.y << ", " << got.size.width << ", "
                                  << got.size.height << ")";
}

TEST_F(GUIHelpers, FontPresetsRoundHalfAwayFromZeroAndTheScreenSizeFollowsTheVisibleHeight) {
    const float base[] = {GUIUtilities::FONT_SIZE_085, GUIUtilities::FONT_SIZE_BASE, GUIUtilities::FONT_SIZE_115,
                          GUIUtilities::FONT_SIZE_125, GUIUtilities::FONT_SIZE_150,  GUIUtilities::FONT_SIZE_165,
                          GUIUtilities::FONT_SIZE_170, GUIUtilities::FONT_SIZE_180,  GUIUtilities::FONT_SIZE_200,
                          GUIUtilities::FONT_SIZE_250, GUIUtilities::FONT_SIZE_300};
    const float expected[] = {13, 15, 17, 19, 23, 25, 26, 27, 30, 38, 45};
    for (std::size_t i = 0; i < std::size(base); ++i) EXPECT_EQ(base[i], expected[i]) << i;

    // The screen presets are computed from the visible height when initFontSizes runs, so the
    // height is asserted first and the presets are checked only after the call.
    ASSERT_EQ(_director->getVisibleSize().height, 750.0f);
    GUIUtilities::initFontSizes();
    EXPECT_FLOAT_EQ(GUIUtilities::FONT_SIZE_SCREEN, 30.0f);
    EXPECT_EQ(GUIUtilities::FONT_SIZE_SCREEN_085, 26.0f) << "25.5 rounds up";
    EXPECT_EQ(GUIUtilities::FONT_SIZE_SCREEN_150, 45.0f);
    // Half away from zero on both sides.
    EXPECT_EQ(GUIUtilities::roundPreset(-2.5), -3.0f);
    // The value -2.5 tells half-away-from-zero apart from floor(x + 0.5), which would give -2. The
    // value 2.4999 checks that just under a half still rounds down.
    EXPECT_EQ(GUIUtilities::roundPreset(2.4999), 2.0f);
}

// Half the margin goes on each side. For 100 x 50 with a margin of 20 x 10, the hit area runs from
// (-10, -5) to (110, 55) inclusive. Points 0.01 beyond any edge miss.
TEST_F(GUIHelpers, HitTestGrowsTheContentByHalfTheMarginWithEdgesIncluded) {
    dk::RefPtr<dk::Node> node(dk::Node::create());
    node->setContentSize(dk::Size(100, 50));
    const dk::Size margin(20, 10);
    struct Case {
        dk::Vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{-10, -5}, true},    {{110, 55}, true},     {{50, 25}, true},     {{-10.01f, 0}, false},
        {{0, -5.01f}, false}, {{110.01f, 0}, false}, {{0, 55.01f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GUIUtilities::hitTest(node.get(), c.point, margin), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Without a margin the content rectangle itself, edges included.
    EXPECT_TRUE(GUIUtilities::hitTest(node.get(), dk::Vec2(100, 50), dk::Size(0, 0)));
    // With a zero margin the left edge is still inclusive at x = 0, and 0.01 to its left misses.
    EXPECT_FALSE(GUIUtilities::hitTest(node.get(), dk::Vec2(-0.01f, 0), dk::Size(0, 0)));
}

TEST_F(GUIHelpers, CroppingKeepsTheMiddleOfTheFrameAtTheTargetsShape) {
    // The named frame is used only for its texture. Each case cuts its own rectangle out of that
    // texture.
    dk::SpriteFrame* sheet = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("button_noted.png");
    ASSERT_NE(sheet, nullptr);
    dk::Texture2D* texture = sheet->getTexture();
    struct Case {
        const char* what;
        dk::Rect frame;
        dk::Size target;
        dk::Rect used;
        float scale;
    };
    // Wide into a square: the aspect is 1, so the full height of 100 is kept and the width is cut
    // to 100, starting at 10 + (200 - 100) / 2 = 60. The scale is 50/100 = 0.5. Square into 200 x
    // 50: the aspect is 4, so the width of 100 is kept and the height becomes 25, starting at (100
    // - 25) / 2 = 37.5. The scale is 200/100 = 2.
    const Case cases[] = {
        {"wide frame into a square", {10, 20, 200, 100}, {50, 50}, {60, 20, 100, 100}, 0.5f},
        {"tall frame into a square", {10, 20, 100, 200}, {50, 50}, {10, 70, 100, 100}, 0.5f},
        {"same shape", {0, 0, 200, 100}, {100, 50}, {0, 0, 200, 100}, 0.5f},
        {"square into a wide box", {0, 0, 100, 100}, {200, 50}, {0, 37.5f, 100, 25}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dk::RefPtr<dk::SpriteFrame> frame(
            dk::SpriteFrame::createWithTexture(texture, c.frame, false, dk::Vec2(0, 0), c.frame.size));
        dk::Sprite* sprite = GUIUtilities::createCroppedSprite(c.target, frame.get());
        ASSERT_NE(sprite, nullptr);
        expectRect(sprite->getTextureRect(), c.used);
        EXPECT_FALSE(sprite->isTextureRectRotated());
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
        EXPECT_EQ(sprite->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
        // The sprite is centred in a box of the target size, so a parent of that size shows the
        // crop filling it exactly.
        EXPECT_EQ(sprite->getPosition(), dk::Vec2(c.target.width / 2, c.target.height / 2));
        EXPECT_EQ(sprite->getRotation(), 0.0f);
        EXPECT_EQ(sprite->getTexture(), texture);
    }
}

TEST_F(GUIHelpers, ARotatedFrameIsCroppedAsItLiesAndTurnedBack) {
    dk::Texture2D* texture =
        dk::SpriteFrameCache::getInstance()->getSpriteFrameByName("button_noted.png")->getTexture();
    // A 100 x 200 picture stored turned: 200 wide and 100 high in the sheet.
    dk::RefPtr<dk::SpriteFrame> frame(dk::SpriteFrame::createWithTexture(texture, dk::Rect(0, 0, 100, 200), true,
                                                                         dk::Vec2(0, 0), dk::Size(100, 200)));
    // A 40 x 80 box turns into 80 x 40 in the sheet: the 200 x 100 stored rectangle is cut to 200 x 100.
    dk::Sprite* sprite = GUIUtilities::createCroppedSprite(dk::Size(40, 80), frame.get());
    ASSERT_NE(sprite, nullptr);
    expectRect(sprite->getTextureRect(), dk::Rect(0, 0, 200, 100));
    // The crop is made in the stored orientation. The 40 x 80 box becomes 80 x 40, the same 2:1
    // shape as the stored 200 x 100, so nothing is cut and the scale is 40/100 = 0.4. The -90
    // rotation turns the picture back upright.
    EXPECT_EQ(sprite->getRotation(), -90.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.4f);
    // The centre of the unturned 40 x 80 box.
    EXPECT_EQ(sprite->getPosition(), dk::Vec2(20, 40));
}

// A missing frame name gives null. A found frame is scaled so that its content size times its
// scale is 50 on each axis, whatever the frame's own size.
TEST_F(GUIHelpers, CroppingByNameFindsTheFrameOrAnswersNull) {
    EXPECT_EQ(GUIUtilities::createCroppedSprite(dk::Size(50, 50), std::string("no_such_frame.png")), nullptr);
    dk::Sprite* sprite = GUIUtilities::createCroppedSprite(dk::Size(50, 50), std::string("button_metal.png"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_NEAR(sprite->getContentSize().width * sprite->getScaleX(), 50.0f, 1e-3f);
    EXPECT_NEAR(sprite->getContentSize().height * sprite->getScaleY(), 50.0f, 1e-3f);
    // The cast selects the frame-pointer overload rather than the string one.
    EXPECT_EQ(GUIUtilities::createCroppedSprite(dk::Size(50, 50), static_cast<dk::SpriteFrame*>(nullptr)), nullptr);
}

TEST_F(GUIHelpers, ACopyShowsTheSamePictureWithTheSameScaleAndTurn) {
    EXPECT_EQ(GUIUtilities::copySprite(nullptr), nullptr);
    dk::Sprite* original = dk::Sprite::createWithSpriteFrameName("close.png");
    ASSERT_NE(original, nullptr);
    // Unequal X and Y scales show that each axis is copied separately, not through a single
    // uniform scale.
    original->setScale(1.5f, 0.5f);
    original->setRotation(30.0f);
    dk::Sprite* copy = GUIUtilities::copySprite(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getTexture(), original->getTexture());
    expectRect(copy->getTextureRect(), original->getTextureRect());
    EXPECT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_EQ(copy->getScaleY(), 0.5f);
    EXPECT_EQ(copy->getRotation(), 30.0f);
}

TEST_F(GUIHelpers, ARoundAvatarIsClippedToACircleUnderItsRing) {
    dk::RefPtr<dk::Node> holder(dk::Node::create());
    holder->setContentSize(dk::Size(100, 100));
    dk::Sprite* avatar = dk::Sprite::createWithSpriteFrameName("avatar.png");
    ASSERT_NE(avatar, nullptr);
    // The holder is returned and itself scaled by 1.5. Its content grows from 100 to 150.
    EXPECT_EQ(GUIUtilities::addRoundAvatar(avatar, holder.get(), 1.5f), holder.get());
    EXPECT_EQ(holder->getScale(), 1.5f);
    EXPECT_EQ(holder->getContentSize(), dk::Size(150, 150));

    ASSERT_EQ(holder->getChildren().size(), 2u);
    auto* clip = dynamic_cast<dk::ClippingNode*>(holder->getChildren().at(0));
    ASSERT_NE(clip, nullptr);
    // The clip is 144, which is 6 smaller than the 150 holder. Centred at (75, 75), it leaves 3 on
    // each side, under the ring.
    EXPECT_EQ(clip->getContentSize(), dk::Size(144, 144));
    EXPECT_EQ(clip->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
    EXPECT_EQ(clip->getPosition(), dk::Vec2(75, 75));
    auto* stencil = dynamic_cast<dk::DrawNode*>(clip->getStencil());
    ASSERT_NE(stencil, nullptr);
    // The point (72, 72) is the centre of the 144 clip in the clip's own coordinates, so the
    // circle and the avatar share that centre.
    EXPECT_EQ(stencil->getPosition(), dk::Vec2(72, 72));
    EXPECT_EQ(avatar->getParent(), clip);
    EXPECT_EQ(avatar->getPosition(), dk::Vec2(72, 72));
    // The avatar is scaled to the holder's full 150, which is larger than the 144 clip, so the
    // circle trims its edge.
    EXPECT_FLOAT_EQ(avatar->getContentSize().height * avatar->getScale(), 150.0f);

    dk::Node* ring = holder->getChildren().at(1);
    // The ring sits at z-order 1, above the clip that is added first at default order, so the ring
    // covers the clip's rim.
    EXPECT_EQ(ring->getLocalZOrder(), 1);
    EXPECT_EQ(ring->getPosition(), dk::Vec2(75, 75));
    EXPECT_FLOAT_EQ(ring->getContentSize().height * ring->getScale(), 150.0f);
}

// A sprite under a plain Node, rather than a direct child of the root, checks that the walk goes
// through non-sprite nodes.
TEST_F(GUIHelpers, ProgramsReachEverySpriteBelowAndGreyScaleNeedsItsProgram) {
    dk::RefPtr<dk::Node> root(dk::Node::create());
    dk::Sprite* top = dk::Sprite::createWithSpriteFrameName("close.png");
    dk::Node* middle = dk::Node::create();
    dk::Sprite* deep = dk::Sprite::createWithSpriteFrameName("arrow_menu.png");
    root->addChild(top);
    root->addChild(middle);
    middle->addChild(deep);
    auto* cache = dk::GLProgramCache::getInstance();
    dk::GLProgram* plain = cache->getGLProgram(dk::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(plain, nullptr);
    const dk::GLProgram* before = top->getGLProgram();

    // No "greyScale" registered: nothing changes.
    ASSERT_EQ(cache->getGLProgram("greyScale"), nullptr);
    // With no "greyScale" program in the cache, the call must leave every program unchanged rather
    // than set a null one.
    GUIUtilities::setGreyScale(root.get(), true);
    EXPECT_EQ(top->getGLProgram(), before);

    // The plain program is registered under the grey name so that the test can check pointer
    // identity without a real grey shader.
    cache->addGLProgram(plain, "greyScale");
    GUIUtilities::setGreyScale(root.get(), true);
    EXPECT_EQ(top->getGLProgram(), cache->getGLProgram("greyScale"));
    EXPECT_EQ(deep->getGLProgram(), cache->getGLProgram("greyScale"));
    GUIUtilities::setGreyScale(root.get(), false);
    EXPECT_EQ(top->getGLProgram(), plain);
    EXPECT_EQ(deep->getGLProgram(), plain);
    // The null entry makes "greyScale" look up as null again, which the assert at the start of
    // this test expects when this test runs again in the same process.
    cache->addGLProgram(nullptr, "greyScale");

    GUIUtilities::setCascadeOpacityRecursive(root.get());
    // The root itself is included, as well as the sprite two levels down.
    for (dk::Node* n : {root.get(), static_cast<dk::Node*>(top), middle, static_cast<dk::Node*>(deep)}) {
        EXPECT_TRUE(n->isOpacityCascading());
    }
}

}  // namespace
