/*
 * Places the linear children of a layout in a row from the left edge, using each child's anchor
 * point and its linear gravity and margin.
 */
#include "engine/widgets/LinearHorizontalLayoutManager.h"

#include <new>

#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace dk::ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    if (layout == nullptr) return;
    const Size layoutSize = layout->getLayoutContentSize();
    // A retaining copy: moving a child may run code that changes the layout's children.
    const Vector<Node*> elements = layout->getLayoutElements();
    float leftBoundary = 0.0f;
    for (Node* element : elements) {
        auto* child = dynamic_cast<Widget*>(element);
        if (child == nullptr) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (parameter == nullptr) continue;

        const Vec2& ap = child->getAnchorPoint();
        const Size& cs = child->getContentSize();
        // The running left edge is converted to an anchor position: a 40-wide child with anchor x
        // 0.5 at edge 0 gets x = 20.
        float x = leftBoundary + ap.x * cs.width;
        float y = 0.0f;
        // Example with a layout 100 high and a child 20 high with anchor y 0.5: BOTTOM gives 10,
        // CENTER_VERTICAL gives 50, and any other gravity gives 90 (top).
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::BOTTOM:
                y = ap.y * cs.height;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
                y = layoutSize.height / 2.0f - cs.height * (0.5f - ap.y);
                break;
            default:
                y = layoutSize.height - (1.0f - ap.y) * cs.height;
                break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The next child starts after this child's right edge plus its right margin, so the
        // spacing between two items is the right margin of one plus the left margin of the next.
        leftBoundary = child->getRightBoundary() + margin.right;
    }
}

}  // namespace dk::ui
