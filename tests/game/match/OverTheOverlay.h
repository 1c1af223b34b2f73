#pragma once
// Whether a node of a match (a dialog) sits on a layer of the match's scene that is drawn over the
// overlay layer, where the fields draw their flares and flashes and the tutorial's hands move: only
// there does nothing of the match cover it. A node on the overlay itself or on the head-up display
// below it does not pass, wherever the controller says its dialogs go.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJMatchHUD.h"

namespace matchtest {

// The child of `scene` that holds `node` (`node` itself when it is one), or null.
inline const dk::Node* sceneLayerOf(const dk::Node* node, const dk::Node* scene) {
    while (node && node->getParent() != scene) node = node->getParent();
    return node;
}

inline ::testing::AssertionResult isOverTheOverlay(const XJGameController& controller, const dk::Node* node) {
    const dk::Node* scene = controller.getScene();
    const dk::Node* overlay = controller.getOverlayLayer();
    if (!scene || !overlay || overlay->getParent() != scene) {
        return ::testing::AssertionFailure() << "the match has no overlay layer on its scene";
    }
    const dk::Node* layer = sceneLayerOf(node, scene);
    if (!layer) return ::testing::AssertionFailure() << "not on the match's scene";
    if (layer == overlay) return ::testing::AssertionFailure() << "on the overlay layer itself";
    if (layer == static_cast<const dk::Node*>(controller.getHUD())) {
        return ::testing::AssertionFailure() << "on the head-up display, under the overlay";
    }
    if (layer->getLocalZOrder() <= overlay->getLocalZOrder()) {
        return ::testing::AssertionFailure() << "on the scene's layer at z " << layer->getLocalZOrder()
                                             << ", not over the overlay at z " << overlay->getLocalZOrder();
    }
    return ::testing::AssertionSuccess() << "on the scene's layer at z " << layer->getLocalZOrder();
}

}  // namespace matchtest
