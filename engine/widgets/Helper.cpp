#include "engine/widgets/Helper.h"

#include "engine/core/base/Vector.h"
#include "engine/scene/Node.h"
#include "engine/widgets/LayoutComponent.h"

namespace dk::ui {

void Helper::doLayout(Node* node) {
    if (!node) return;
    // A retained copy: a refresh may resize nodes whose hooks change the child list.
    const Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent()) component->refreshLayout();
    }
}

}  // namespace dk::ui
