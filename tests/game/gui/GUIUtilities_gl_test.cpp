// Cover-fitting a picture into a node: the larger of the two ratios wins, so the picture covers the
// node and is cropped on the other axis, centred.
#include "game/gui/GUIUtilities.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/support/RendererFixture.h"

namespace {

class CoverSpriteTest : public dk::test::RendererTest {};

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
        EXPECT_GE(c.picture.width * c.scale, c.parent.width - 0.01f);
        EXPECT_GE(c.picture.height * c.scale, c.parent.height - 0.01f);
        EXPECT_EQ(picture->getAnchorPoint(), dk::Vec2(0.5f, 0.5f));
        EXPECT_EQ(picture->getPosition(), dk::Vec2(c.parent.width / 2, c.parent.height / 2));
    }
}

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
