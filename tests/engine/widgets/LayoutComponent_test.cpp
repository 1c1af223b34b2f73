// The layout component on plain nodes: where a refresh puts and how large it makes its owner for
// every edge, stretch and percentage, the margins it reads off the owner's place, and the owner
// without a parent. The page view's own rule is in LayoutComponent_gl_test.cpp.
#include "engine/widgets/LayoutComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Helper.h"

namespace dk::test {
namespace {

using ui::Helper;
using ui::LayoutComponent;
using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

// Each object is held in a RefPtr field, so it outlives the pool clear in TearDown; tests that
// loop call SetUp again to start every case from a fresh parent, owner and component.
class LayoutComponentTest : public ::testing::Test {
protected:
    // A parent 200 x 100 with its owner 40 x 20 centred on (60, 30): edges at x 40..80, y 20..40.
    void SetUp() override {
        parent = retained(Node::create());
        parent->setContentSize(Size(200, 100));
        owner = retained(Node::create());
        owner->setAnchorPoint(Vec2(0.5f, 0.5f));
        owner->setContentSize(Size(40, 20));
        owner->setPosition(60, 30);
        parent->addChild(owner);
        layout = retained(LayoutComponent::create());
        ASSERT_TRUE(owner->addComponent(layout));
    }
    void TearDown() override { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }

    RefPtr<Node> parent;
    RefPtr<Node> owner;
    RefPtr<LayoutComponent> layout;
};

TEST_F(LayoutComponentTest, ANewComponentIsNamedForTheWidgetsAndLeavesEverythingOff) {
    // The component registers under this fixed name, and the owner can look it up by that name.
    EXPECT_EQ(layout->getName(), "__ui_layout");
    EXPECT_EQ(owner->getComponent("__ui_layout"), layout.get());
    EXPECT_EQ(layout->getHorizontalEdge(), HEdge::NONE);
    EXPECT_EQ(layout->getVerticalEdge(), VEdge::NONE);
    EXPECT_FALSE(layout->getUsingPercentContentSize());
    EXPECT_FALSE(layout->isStretchWidthEnabled());
    EXPECT_FALSE(layout->isPercentOnlyEnabled());
    EXPECT_TRUE(layout->isActiveEnabled());

    // With nothing turned on a refresh keeps the owner as it is.
    layout->refreshLayout();
    // A refresh with no edge, percentage or stretch switched on must not move or resize the owner.
    EXPECT_EQ(owner->getPosition(), Vec2(60, 30));
    EXPECT_EQ(owner->getContentSize(), Size(40, 20));
}

TEST_F(LayoutComponentTest, ARefreshPlacesAndSizesTheOwnerByItsEdges) {
    const struct {
        const char* what;
        std::function<void(LayoutComponent&)> set;
        Vec2 position;
        Size size;
    } cases[] = {
        {"left margin 10",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::LEFT);
             // Left edge at margin 10; the owner is 40 wide and centred on its anchor, so x = 10 +
             // 20 = 30.
             c.setLeftMargin(10);
         },
         Vec2(30, 30), Size(40, 20)},
        {"left, percent width 0.25",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::LEFT);
             c.setLeftMargin(10);
             c.setPercentWidth(0.25f);
             // Width 0.25 x 200 = 50, left edge still at 10, so the centre is at 10 + 25 = 35.
             c.setPercentWidthEnabled(true);
         },
         Vec2(35, 30), Size(50, 20)},
        {"left, stretched: the percent width",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::LEFT);
             c.setLeftMargin(10);
             c.setPercentWidth(0.5f);
             // On the left edge a stretch takes the percent width, 0.5 x 200 = 100, even without
             // enabling it; centre at 10 + 50 = 60.
             c.setStretchWidthEnabled(true);
         },
         Vec2(60, 30), Size(100, 20)},
        {"right margin 20",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::RIGHT);
             // Right edge at 200 - 20 = 180, so the centre is at 180 - 20 = 160.
             c.setRightMargin(20);
         },
         Vec2(160, 30), Size(40, 20)},
        {"centre, stretched between margins 30 and 50",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::CENTER);
             c.setLeftMargin(30);
             c.setRightMargin(50);
             // Stretched between the margins: width 200 - 30 - 50 = 120, centre 30 + 60 = 90.
             c.setStretchWidthEnabled(true);
         },
         Vec2(90, 30), Size(120, 20)},
        {"centre, margins wider than the parent",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::CENTER);
             c.setLeftMargin(150);
             c.setRightMargin(120);
             // The margins add up to 270, more than the 200 wide parent: the width is held at 0
             // and the owner sits at the left margin, 150.
             c.setStretchWidthEnabled(true);
         },
         Vec2(150, 30), Size(0, 20)},
        {"centre at three quarters",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::CENTER);
             // The centre edge uses the X percentage without it being enabled: 0.75 x 200 = 150.
             c.setPositionPercentX(0.75f);
         },
         Vec2(150, 30), Size(40, 20)},
        {"no edge, position and size percentages",
         [](LayoutComponent& c) {
             c.setPositionPercentX(0.5f);
             c.setPositionPercentXEnabled(true);
             c.setPercentWidth(0.1f);
             // With no edge the percentages apply only once enabled: x = 0.5 x 200 = 100, width
             // 0.1 x 200 = 20.
             c.setPercentWidthEnabled(true);
         },
         Vec2(100, 30), Size(20, 20)},
        {"no edge, a position percentage not in use", [](LayoutComponent& c) { c.setPositionPercentX(0.5f); },
         Vec2(60, 30), Size(40, 20)},
        {"no edge, stretched: the percent width from the left margin",
         [](LayoutComponent& c) {
             c.setLeftMargin(5);
             c.setPercentWidth(0.5f);
             // With no edge a stretch also takes the percent width, 100, and lays it from the left
             // margin: 5 + 50 = 55.
             c.setStretchWidthEnabled(true);
         },
         Vec2(55, 30), Size(100, 20)},
        {"no edge, stretched but percent only: the percentages",
         [](LayoutComponent& c) {
             c.setLeftMargin(5);
             c.setPercentWidth(0.5f);
             c.setStretchWidthEnabled(true);
             c.setPercentOnlyEnabled(true);
             c.setPositionPercentX(0.25f);
             // Percent only turns the stretch off: the width stays 40 and only the enabled X
             // percentage moves the owner, to 0.25 x 200 = 50.
             c.setPositionPercentXEnabled(true);
         },
         Vec2(50, 30), Size(40, 20)},
        {"percent only leaves the edges alone",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::RIGHT);
             c.setRightMargin(20);
             c.setVerticalEdge(VEdge::TOP);
             c.setTopMargin(5);
             // Percent only ignores the edges and margins; with no percentage enabled nothing
             // moves.
             c.setPercentOnlyEnabled(true);
         },
         Vec2(60, 30), Size(40, 20)},
        {"bottom margin 10",
         [](LayoutComponent& c) {
             c.setVerticalEdge(VEdge::BOTTOM);
             // Bottom edge at 10, owner 20 high and centred, so y = 10 + 10 = 20.
             c.setBottomMargin(10);
         },
         Vec2(60, 20), Size(40, 20)},
        {"top margin 5, percent height 0.5",
         [](LayoutComponent& c) {
             c.setVerticalEdge(VEdge::TOP);
             c.setTopMargin(5);
             c.setPercentHeight(0.5f);
             // Height 0.5 x 100 = 50, top edge at 100 - 5 = 95, so y = 95 - 25 = 70.
             c.setPercentHeightEnabled(true);
         },
         Vec2(60, 70), Size(40, 50)},
        {"vertical centre, stretched between margins 10 and 20",
         [](LayoutComponent& c) {
             c.setVerticalEdge(VEdge::CENTER);
             c.setBottomMargin(10);
             c.setTopMargin(20);
             // Height 100 - 10 - 20 = 70, bottom at 10, so y = 10 + 35 = 45.
             c.setStretchHeightEnabled(true);
         },
         Vec2(60, 45), Size(40, 70)},
        {"no vertical edge, position percentage",
         [](LayoutComponent& c) {
             c.setPositionPercentY(0.9f);
             // With no vertical edge the enabled Y percentage alone sets y: 0.9 x 100 = 90.
             c.setPositionPercentYEnabled(true);
         },
         Vec2(60, 90), Size(40, 20)},
        {"inactive: nothing",
         [](LayoutComponent& c) {
             c.setHorizontalEdge(HEdge::RIGHT);
             c.setRightMargin(0);
             // An inactive component leaves the owner as it is even with an edge and margin set.
             c.setActiveEnabled(false);
         },
         Vec2(60, 30), Size(40, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture setup again so that no setting from the previous case carries over.
        SetUp();
        c.set(*layout);
        layout->refreshLayout();
        EXPECT_FLOAT_EQ(owner->getPosition().x, c.position.x);
        EXPECT_FLOAT_EQ(owner->getPosition().y, c.position.y);
        EXPECT_FLOAT_EQ(owner->getContentSize().width, c.size.width);
        EXPECT_FLOAT_EQ(owner->getContentSize().height, c.size.height);
    }
}

TEST_F(LayoutComponentTest, AnOwnerWithoutParentIsLeftAsItIs) {
    owner->removeFromParent();
    layout->setUsingPercentContentSize(true);
    layout->setPercentContentSize(Vec2(0.5f, 0.5f));
    layout->setHorizontalEdge(HEdge::RIGHT);
    layout->setRightMargin(20);
    layout->setPositionPercentYEnabled(true);
    layout->setPositionPercentY(0.5f);
    layout->refreshLayout();
    EXPECT_EQ(owner->getPosition(), Vec2(60, 30));
    EXPECT_EQ(owner->getContentSize(), Size(40, 20));
    // The right margin was set, yet with no parent the margins are left at 0.
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 0) << "no margins without a parent to measure from";
    EXPECT_EQ(layout->getPercentContentSize(), Vec2(0.5f, 0.5f)) << "stored all the same";

    // A component on no node at all does nothing either.
    RefPtr<LayoutComponent> loose(LayoutComponent::create());
    loose->setPercentWidthEnabled(true);
    loose->setPercentWidth(0.5f);
    // A component attached to no node gets no expectations: the refresh and the setters only have
    // to return.
    loose->refreshLayout();
}

TEST_F(LayoutComponentTest, APercentWidthInUseResizesTheOwnerAndReadsItsMargins) {
    owner->setPosition(80, 30);
    layout->setPercentWidth(0.5f);
    // Without percent content size in use the value is only stored and the owner keeps its 40
    // width.
    EXPECT_FLOAT_EQ(owner->getContentSize().width, 40) << "stored only while the percentage is not in use";

    layout->setUsingPercentContentSize(true);
    // Set again after switching the percentage on, so that it now resizes the owner: 0.5 x 200 =
    // 100.
    layout->setPercentWidth(0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(100, 20)) << "the height kept";
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 30);  // 80 - 50
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 70);  // 200 - (80 + 50)

    // The height goes the same way: 0.5 x 100 = 50, and the vertical margins are read from the
    // owner's place.
    layout->setPercentHeight(0.5f);
    EXPECT_EQ(owner->getContentSize(), Size(100, 50));
    EXPECT_FLOAT_EQ(layout->getBottomMargin(), 5);  // 30 - 25
    EXPECT_FLOAT_EQ(layout->getTopMargin(), 45);  // 100 - (30 + 25)
}

TEST_F(LayoutComponentTest, AnOwnerPinnedToTheRightStaysThereWhenTheParentGrows) {
    layout->setHorizontalEdge(HEdge::RIGHT);
    layout->setRightMargin(20);
    layout->refreshLayout();
    for (float width : {300.0f, 120.0f, 200.0f}) {
        SCOPED_TRACE(width);
        parent->setContentSize(Size(width, 100));
        // Laying out the parent refreshes the owner's component, so the right margin is kept: x =
        // width - 20 (margin) - 20 (half the owner's width).
        Helper::doLayout(parent);
        EXPECT_FLOAT_EQ(width - owner->getPosition().x - 20.0f, 20.0f) << "20 from the right edge";
    }
}

// Setting an edge reads the margins from where the owner stands, so the next refresh leaves it at
// (70, 35) for every edge.
TEST_F(LayoutComponentTest, SettingAnEdgeKeepsTheOwnerWhereItStands) {
    const struct {
        HEdge horizontal;
        VEdge vertical;
    } cases[] = {{HEdge::LEFT, VEdge::BOTTOM}, {HEdge::RIGHT, VEdge::TOP}, {HEdge::CENTER, VEdge::CENTER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.horizontal));
        SetUp();
        owner->setPosition(70, 35);
        layout->setHorizontalEdge(c.horizontal);
        layout->setVerticalEdge(c.vertical);
        layout->refreshLayout();
        EXPECT_FLOAT_EQ(owner->getPosition().x, 70);
        EXPECT_FLOAT_EQ(owner->getPosition().y, 35);
    }
    // The margins then follow the parent: the left one stays, the right one takes the change.
    SetUp();
    layout->setHorizontalEdge(HEdge::LEFT);
    // The owner at 60, 40 wide, spans 40..80: left margin 40, right margin 200 - 80 = 120.
    EXPECT_FLOAT_EQ(layout->getLeftMargin(), 40);
    EXPECT_FLOAT_EQ(layout->getRightMargin(), 120);
}

}  // namespace
}  // namespace dk::test
