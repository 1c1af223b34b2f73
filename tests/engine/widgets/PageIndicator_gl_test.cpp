// The page indicator on the offscreen fixture: dots from the built-in disc, added at the end and
// taken from the front, arranged centred on the indicator along either direction, the marker moved
// onto a dot and hidden without dots, and dots from a named picture.
#include "engine/widgets/PageIndicator.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

using ui::PageIndicator;
using ui::ScrollView;

// Each test starts from a fresh indicator held through a RefPtr; TearDown drops that reference
// before the base fixture's own teardown runs.
class PageIndicatorTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        indicator = retained(PageIndicator::create());
        ASSERT_NE(indicator, nullptr);
    }
    void TearDown() override {
        indicator = nullptr;
        SceneFrameTest::TearDown();
    }

    // Centre of dot i in the indicator's own space, read through at() so a bad index is checked
    // rather than read past the end.
    Vec2 dot(std::size_t i) const { return indicator->getIndexNodes().at(i)->getPosition(); }

    RefPtr<PageIndicator> indicator;
};

TEST_F(PageIndicatorTest, DotsAreFaintDiscsWithAMarkerOnlyWhileThereAreAny) {
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    ASSERT_NE(indicator->getCurrentIndexNode(), nullptr);
    // Even with no dots the marker node already exists; it is only hidden.
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    EXPECT_TRUE(indicator->isUsingDefaultTexture());

    indicator->setIndexNodesColor(Color3B(250, 200, 0));
    // The colour is set before any dot exists, and the dots made by reset still carry it.
    indicator->reset(3);
    ASSERT_EQ(indicator->getIndexNodes().size(), 3u);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    for (Sprite* d : indicator->getIndexNodes()) {
        EXPECT_EQ(d->getContentSize(), Size(32, 32));
        EXPECT_EQ(d->getOpacity(), 76);
        EXPECT_EQ(d->getColor(), Color3B(250, 200, 0));
        EXPECT_EQ(d->getParent(), indicator.get()) << "a protected child";
    }
    // The test expects separate textures for neighbouring dots, not one shared texture.
    EXPECT_NE(indicator->getIndexNodes().at(0)->getTexture(), indicator->getIndexNodes().at(1)->getTexture())
        << "each dot decoded anew";
    EXPECT_EQ(indicator->getCurrentIndexNode()->getOpacity(), 255);

    // Back to zero dots hides the marker again, and a decrease with nothing left changes nothing.
    indicator->reset(0);
    EXPECT_TRUE(indicator->getIndexNodes().empty());
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    indicator->decreaseNumberOfPages();  // nothing left to take
    EXPECT_TRUE(indicator->getIndexNodes().empty());
}

// Shrinking from 4 to 2 drops the two front dots, so the old third and last dots survive as 0 and
// 1.
TEST_F(PageIndicatorTest, DotsAreAddedAtTheEndAndTakenFromTheFront) {
    indicator->reset(4);
    Sprite* last = indicator->getIndexNodes().back();
    Sprite* third = indicator->getIndexNodes().at(2);
    indicator->reset(2);
    ASSERT_EQ(indicator->getIndexNodes().size(), 2u);
    EXPECT_EQ(indicator->getIndexNodes().at(0), third);
    EXPECT_EQ(indicator->getIndexNodes().at(1), last);
    // An increase appends at the end, so the old last dot stays at index 1 with the new dot after
    // it.
    indicator->increaseNumberOfPages();
    EXPECT_EQ(indicator->getIndexNodes().size(), 3u);
    EXPECT_EQ(indicator->getIndexNodes().at(1), last);
    // A decrease takes the front dot, so the old last dot moves down to index 0.
    indicator->decreaseNumberOfPages();
    EXPECT_EQ(indicator->getIndexNodes().at(0), last);
    EXPECT_EQ(indicator->getIndexNodes().size(), 2u);
}

TEST_F(PageIndicatorTest, TheRowIsCentredOnTheIndicatorAndAVerticalOneRunsDown) {
    // 32-point dots 6 apart: the row is 3 * 32 + 2 * 6 = 108 long, centres 38 apart.
    indicator->reset(3);
    // The 108-point row is centred on 0, so the first centre sits at -54 + 16 = -38; y is 16, half
    // the dot's height.
    EXPECT_EQ(dot(0), Vec2(-38, 16));
    EXPECT_EQ(dot(1), Vec2(0, 16));
    EXPECT_EQ(dot(2), Vec2(38, 16));

    // Along the vertical direction x becomes 16 and the row runs top to bottom, so dot 0 is at
    // +38.
    indicator->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_EQ(dot(0), Vec2(16, 38));
    EXPECT_EQ(dot(1), Vec2(16, 0));
    EXPECT_EQ(dot(2), Vec2(16, -38));

    indicator->setDirection(ScrollView::Direction::HORIZONTAL);
    indicator->setSpacingBetweenIndexNodes(10);
    // Two dots with spacing 10 have centres 32 + 10 = 42 apart, so they sit at -21 and +21.
    indicator->reset(2);
    EXPECT_EQ(dot(0), Vec2(-21, 16));
    EXPECT_EQ(dot(1), Vec2(21, 16));
}

TEST_F(PageIndicatorTest, TheMarkerMovesOntoTheDotOfAPageInRangeOnly) {
    indicator->reset(3);
    indicator->indicate(2);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), dot(2));
    // Pages -1 and 3 lie outside the three dots, so the marker stays on dot 2.
    for (std::ptrdiff_t outside : {std::ptrdiff_t(-1), std::ptrdiff_t(3)}) {
        indicator->indicate(outside);
        EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), dot(2)) << outside;
    }
    indicator->indicate(0);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), dot(0));

    // One call scales the marker as well as every dot.
    indicator->setIndexNodesScale(0.5f);
    EXPECT_FLOAT_EQ(indicator->getCurrentIndexNode()->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(1)->getScale(), 0.5f);
}

TEST_F(PageIndicatorTest, ANamedPictureReplacesTheDiscAndAMissingOneFallsBackToIt) {
    // A 10 x 12 picture with every byte 255, written to a temporary file and loaded as a local
    // file.
    PngSpec spec;
    spec.width = 10;
    spec.height = 12;
    spec.pixels.assign(10 * 12 * 4, 255);
    const Bytes png = makePng(spec);
    const std::string file = makeTempDir("page_indicator") + "/square.png";
    writeFile(file, std::string(png.begin(), png.end()));

    indicator->reset(2);
    indicator->setIndexNodesTexture(file, ui::Widget::TextureResType::LOCAL);
    EXPECT_FALSE(indicator->isUsingDefaultTexture());
    ASSERT_EQ(indicator->getIndexNodes().size(), 2u);
    EXPECT_EQ(indicator->getIndexNodes().at(0)->getContentSize(), Size(10, 12));
    EXPECT_EQ(indicator->getCurrentIndexNode()->getContentSize(), Size(10, 12));
    // Spacing stays 6, so centres are 16 apart at -8 and +8; y 6 is half the new height of 12.
    EXPECT_EQ(dot(0), Vec2(-8, 6)) << "arranged by the new width: (10 + 6) apart";

    // A missing file under either resource type keeps both dots and puts back the 32 x 32 built-in
    // disc.
    for (const auto type : {ui::Widget::TextureResType::LOCAL, ui::Widget::TextureResType::PLIST}) {
        indicator->setIndexNodesTexture("no/such/dot.png", type);
        ASSERT_EQ(indicator->getIndexNodes().size(), 2u);
        EXPECT_EQ(indicator->getIndexNodes().at(0)->getContentSize(), Size(32, 32));
    }
    // An empty name marks the indicator as using the built-in texture again.
    indicator->setIndexNodesTexture("", ui::Widget::TextureResType::LOCAL);
    EXPECT_TRUE(indicator->isUsingDefaultTexture());
}

}  // namespace
}  // namespace dk::test
