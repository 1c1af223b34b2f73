/*
 * Stacks the linear children of a layout in a column from the top edge down. Each child is
 * positioned by its anchor point, its gravity and its margin.
 */
#include "engine/widgets/LinearVerticalLayoutManager.h"

#include <new>

#include "engine/scene/Node.h"
#include "engine/widgets/LayoutParameterProtocol.h"
#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/LinearLayoutParameter.h"

namespace dk::ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    if (layout == nullptr) return;
    const Size layoutSize = layout->getLayoutContentSize();
    // A retaining copy: moving a child may run code that changes the layout's children.
    const Vector<Node*> elements = layout->getLayoutElements();
    float topBoundary = layoutSize.height;
    for (Node* child : elements) {
        // Any node that answers for a layout parameter counts, not just widgets; nodes without a
        // linear parameter are skipped.
        auto* protocol = dynamic_cast<LayoutParameterProtocol*>(child);
        if (protocol == nullptr) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(protocol->getLayoutParameter());
        if (parameter == nullptr) continue;

        const Vec2& ap = child->getAnchorPoint();
        const Size& cs = child->getContentSize();
        float x = 0.0f;
        // Example with a layout 200 wide and a child 40 wide with anchor x 0.5: RIGHT gives 180,
        // CENTER_HORIZONTAL gives 100, and any other gravity gives 20 (left).
        switch (parameter->getGravity()) {
            case LinearLayoutParameter::LinearGravity::RIGHT:
                x = layoutSize.width - (1.0f - ap.x) * cs.width;
                break;
            case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
                x = layoutSize.width / 2.0f - cs.width * (0.5f - ap.x);
                break;
            default:
                x = ap.x * cs.width;
                break;
        }
        // This places the child's top edge on the running boundary: with the boundary at 300 and a
        // child 50 high with anchor y 0.5, y is 275 before the top margin.
        float y = topBoundary - (1.0f - ap.y) * cs.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The child's bottom edge minus its bottom margin becomes the next top boundary; in that
        // example it is 250 when the bottom margin is 0.
        topBoundary = child->getPosition().y - ap.y * cs.height - margin.bottom;
    }
}

}  // namespace dk::ui
