/*
 * Answers the event dispatcher's questions about the scene graph by forwarding each one to the
 * running scene and its nodes, and keeps no state of its own. offerToCameras gives an event to
 * each visible camera of the running scene in turn, with that camera set as the visiting camera
 * during its offer. It stops at the first camera whose callback claims the event.
 */
#include "engine/scene/SceneEventGraph.h"

#include <vector>

#include "engine/core/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace dk {

namespace {
const SceneEventGraph s_sceneEventGraph;
}  // namespace

const SceneEventGraph* SceneEventGraph::getInstance() { return &s_sceneEventGraph; }

Node* SceneEventGraph::getRunningRoot() const { return Director::getInstance()->getRunningScene(); }

void SceneEventGraph::sortChildren(Node* node) const { node->sortChildren(); }

std::size_t SceneEventGraph::getChildCount(Node* node) const { return node->getChildren().size(); }

Node* SceneEventGraph::getChildAt(Node* node, std::size_t index) const { return node->getChildren().at(index); }

int SceneEventGraph::getLocalZOrder(Node* node) const { return node->getLocalZOrder(); }

float SceneEventGraph::getGlobalZOrder(Node* node) const { return node->getGlobalZOrder(); }

std::uint16_t SceneEventGraph::getCameraMask(Node* node) const { return node->getCameraMask(); }

bool SceneEventGraph::offerToCameras(const std::function<bool(std::uint16_t cameraFlag)>& offer) const {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return false;
    // A snapshot: callbacks may add or remove cameras while the touch is offered.
    const std::vector<Camera*> cameras = scene->getCameras();
    bool claimed = false;
    // Walks from the end of the render-ordered list, so a camera drawn over the others is asked
    // first. The loop ends as soon as one offer returns true.
    for (auto camera = cameras.rbegin(); camera != cameras.rend() && !claimed; ++camera) {
        if (!(*camera)->isVisible()) continue;
        Camera::setVisitingCamera(*camera);
        claimed = offer((*camera)->getCameraFlag());
    }
    Camera::setVisitingCamera(nullptr);
    return claimed;
}

}  // namespace dk
