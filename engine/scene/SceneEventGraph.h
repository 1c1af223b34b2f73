#pragma once
// The scene graph as the event dispatcher asks about it (EventNodeGraph), over Node, Scene and Camera.

#include "engine/core/events/EventNodeGraph.h"

namespace dk {

class SceneEventGraph final : public EventNodeGraph {
public:
    // The one instance the director installs.
    static const SceneEventGraph* getInstance();

    Node* getRunningRoot() const override;
    void sortChildren(Node* node) const override;
    std::size_t getChildCount(Node* node) const override;
    Node* getChildAt(Node* node, std::size_t index) const override;
    int getLocalZOrder(Node* node) const override;
    float getGlobalZOrder(Node* node) const override;
    std::uint16_t getCameraMask(Node* node) const override;
    bool offerToCameras(const std::function<bool(std::uint16_t cameraFlag)>& offer) const override;
};

}  // namespace dk
