#pragma once
// Shared helpers for the scene-graph tests: probe nodes that record what happens to them, and a
// fixture that empties the autorelease pool after each test so ASan sees every node freed.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace dk::test {

// Creates a node of a test subclass the way create() does: init, then autoreleased.
template <class T, class... Args>
T* makeNode(Args&&... args) {
    T* node = new T(std::forward<Args>(args)...);
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// A node that records its draw calls with the (recording) renderer.
class DrawProbe : public Node {
public:
    explicit DrawProbe(const std::string& name = std::string()) { setName(name); }
    void draw(Renderer* renderer, const Mat4&, std::uint32_t) override { renderer->recordDraw(this); }
};

class SceneGraphTest : public ::testing::Test {
protected:
    void TearDown() override {
        Camera::setVisitingCamera(nullptr);
        renderer()->clearRecordedDraws();
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    }

    static Renderer* renderer() { return Director::getInstance()->getRenderer(); }

    // Names of the nodes drawn since the last call, in order.
    static std::vector<std::string> takeDrawn() {
        std::vector<std::string> names;
        for (const Node* n : renderer()->getRecordedDraws()) names.push_back(n->getName());
        renderer()->clearRecordedDraws();
        return names;
    }

    static void drainPool() { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }
};

}  // namespace dk::test
