// The layout component on a page view: a page view of exactly that class is laid out at once and
// its pages' content follows; any subclass is treated like every other node.
#include "engine/widgets/LayoutComponent.h"

#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/widgets/PageView.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace dk::test {
namespace {

using ui::LayoutComponent;
using ui::PageView;
using ui::Widget;

// Adds nothing but its class, so any difference between the two cases comes from a check on the
// page view's exact class.
class DerivedPageView : public PageView {
public:
    static DerivedPageView* create() { return makeWidget<DerivedPageView>(); }
};

using LayoutComponentPageViewTest = SceneFrameTest;

TEST_F(LayoutComponentPageViewTest, APageViewOfThatExactClassIsLaidOutWithItsPagesContent) {
    const struct {
        const char* what;
        bool exact;
    } cases[] = {{"PageView", true}, {"a subclass", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> parent(Node::create());
        parent->setContentSize(Size(600, 400));
        RefPtr<PageView> view(c.exact ? PageView::create() : DerivedPageView::create());
        view->setContentSize(Size(200, 100));
        parent->addChild(view);
        // Three pages, each holding a block that takes half its page through its own component.
        for (int i = 0; i < 3; ++i) {
            Widget* page = Widget::create();
            view->appendItem(page);
            Node* block = Node::create();
            block->setName("block");
            page->addChild(block);
            LayoutComponent* half = LayoutComponent::create();
            half->setUsingPercentContentSize(true);
            half->setPercentContentSize(Vec2(0.5f, 0.5f));
            block->addComponent(half);
        }
        // This first layout sizes every page like the view, 200 x 100, before the component is
        // added.
        view->doLayout();

        LayoutComponent* layout = LayoutComponent::create();
        view->addComponent(layout);
        layout->setUsingPercentContentSize(true);
        layout->setPercentContentSize(Vec2(0.5f, 0.5f));
        // Setting the percentage on an attached, enabled component resizes at once: 0.5 of the 600
        // x 400 parent gives 300 x 200, before any refresh.
        ASSERT_EQ(view->getContentSize(), Size(300, 200));
        // For the exact class the refresh also lays out the view, which gives each page the new
        // size and then lays out that page's content.
        layout->refreshLayout();

        for (Widget* page : view->getItems()) {
            const Size block = page->getChildByName("block")->getContentSize();
            if (c.exact) {
                EXPECT_EQ(page->getContentSize(), Size(300, 200)) << "laid out at once";
                EXPECT_EQ(block, Size(150, 100)) << "then the page's own content";
            } else {
                EXPECT_EQ(page->getContentSize(), Size(200, 100)) << "until the list's next layout";
                // For the subclass the pages keep the earlier size and the blocks stay 0 x 0,
                // since the blocks' own components are never reached.
                EXPECT_EQ(block, Size(0, 0)) << "only the pages themselves are looked at, and they have no component";
            }
        }
        // The inner size holds the three pages side by side: 3 x 300 = 900 after the extra layout,
        // 3 x 200 = 600 without it.
        EXPECT_FLOAT_EQ(view->getInnerSize().width, c.exact ? 900 : 600);
    }
}

}  // namespace
}  // namespace dk::test
