#include "game/services/XJWeakNodeRef.h"

#include <new>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace {

constexpr char kWatchName[] = "__weak_node_watch";

// Rides on the node as a component, which the node drops when it is destroyed.
class LifetimeWatch : public dk::Component {
public:
    explicit LifetimeWatch(dk::Node* node) : cell(std::make_shared<dk::Node*>(node)) { setName(kWatchName); }
    ~LifetimeWatch() override { *cell = nullptr; }
    void onRemove() override { *cell = nullptr; }

    std::shared_ptr<dk::Node*> cell;
};

}  // namespace

std::shared_ptr<dk::Node*> watchNodeLifetime(dk::Node* node) {
    if (!node) return nullptr;
    if (auto* watch = dynamic_cast<LifetimeWatch*>(node->getComponent(kWatchName))) return watch->cell;
    auto* watch = new (std::nothrow) LifetimeWatch(node);
    if (!watch) return nullptr;
    std::shared_ptr<dk::Node*> cell = watch->cell;
    if (!node->addComponent(watch)) *cell = nullptr;
    watch->release();  // the node holds it now
    return cell;
}
