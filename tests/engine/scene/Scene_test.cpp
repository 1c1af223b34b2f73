/*
 * Checks what a Scene guarantees around its default camera: a new scene holds exactly that one
 * child, sized from the director's window. No way of removing children takes the camera away.
 * Cameras join the scene's camera list only while the scene runs, in the order they joined. A
 * projection-change event resets the default camera's projection. Each test builds on a window set
 * to 1500x750 and leaves a fresh empty scene running when it ends.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/Camera.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk {
namespace {

// Compares all 16 elements exactly, with no tolerance, so any float difference counts as unequal.
bool sameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

class SceneTest : public test::SceneGraphTest {
protected:
    // Fixes the window size first, so every scene a test creates takes 1500x750 as its content
    // size.
    void SetUp() override {
        director = Director::getInstance();
        director->setWinSize(Size(1500, 750));
    }
    void TearDown() override {
        // Leave no scene of this test running.
        director->replaceScene(Scene::create());
        // Drawing after the replacement is what lets the empty scene take over, as running()
        // relies on too.
        director->drawScene();
        test::SceneGraphTest::TearDown();
    }
    // Returns a scene that has entered, so its default camera is already in getCameras().
    Scene* running() {
        Scene* scene = Scene::create();
        director->replaceScene(scene);
        director->drawScene();
        return scene;
    }

    Director* director = nullptr;
};

TEST_F(SceneTest, ANewSceneHasOnlyItsDefaultCameraAndTheWindowSize) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    // The default camera is added at creation, so even an empty scene reports one child.
    ASSERT_EQ(scene->getChildCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
    EXPECT_EQ(scene->getContentSize(), Size(1500, 750));
    EXPECT_TRUE(scene->isPositionIgnoringAnchor());
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    scene->setTag(7);
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = 7>");
    // Not running yet: the camera joins the list when the scene enters.
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(SceneTest, RemovingEverythingKeepsTheDefaultCameraInTheList) {
    Scene* scene = running();
    Camera* camera = scene->getDefaultCamera();
    ASSERT_EQ(scene->getCameras(), std::vector<Camera*>{camera});
    // Runs the same check twice, once through the default removeAllChildren() and once with
    // cleanup passed explicitly.
    for (bool explicitCleanup : {false, true}) {
        scene->addChild(Node::create());
        scene->addChild(Node::create());
        if (explicitCleanup)
            scene->removeAllChildren(true);
        else
            scene->removeAllChildren();
        ASSERT_EQ(scene->getChildCount(), 1u) << explicitCleanup;
        EXPECT_EQ(scene->getChildren().at(0), camera);
        EXPECT_EQ(camera->getParent(), scene);
        // The camera is neither detached nor exited, so it keeps running and stays in the list.
        EXPECT_TRUE(camera->isRunning());
        EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera});
    }
    scene->removeAllChildren(false);
    EXPECT_EQ(scene->getChildCount(), 1u);
}

TEST_F(SceneTest, TheDefaultCameraCannotBeRemovedAnyOtherWay) {
    Scene* scene = running();
    Camera* camera = scene->getDefaultCamera();
    camera->setTag(3);
    camera->setName("eye");
    // Five different removal paths are each ignored for the default camera; the tag and name make
    // the by-tag and by-name paths reach it.
    scene->removeChild(camera);
    scene->removeChild(camera, false);
    scene->removeChildByTag(3);
    scene->removeChildByName("eye");
    camera->removeFromParent();
    EXPECT_EQ(camera->getParent(), scene);
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera});
    // Other children still go.
    Node* node = Node::create();
    scene->addChild(node);
    scene->removeChild(node);
    EXPECT_EQ(scene->getChildCount(), 1u);
}

TEST_F(SceneTest, CamerasOfEqualOrderKeepTheirJoiningOrderAndLeaveOnExit) {
    Scene* scene = running();
    Camera* a = Camera::create();
    Camera* b = Camera::create();
    scene->addChild(b);
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(a);
    // b joined first as a direct child and a joined later through holder, so the list reads
    // default, b, a.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), b, a}));
    scene->removeChild(b);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), a}));
    scene->addChild(b);
    // A camera that leaves and rejoins goes to the end, after a, not back to its old place.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), a, b}));
}

TEST_F(SceneTest, AProjectionChangeResetsTheDefaultCamera) {
    EventDispatcher* dispatcher = director->getEventDispatcher();
    // The dispatcher's previous state is saved and restored at the end so the next tests see it
    // unchanged.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    // Created but not running: the listener exists from creation, before the scene ever enters.
    Scene* scene = Scene::create();
    const Mat4 before = scene->getDefaultCamera()->getProjectionMatrix();
    director->setWinSize(Size(300, 200));
    dispatcher->dispatchCustom(Director::EVENT_PROJECTION_CHANGED);
    // What a default camera made now, for the new window size and the director's projection, has.
    const Mat4 expected = Camera::create()->getProjectionMatrix();
    EXPECT_FALSE(sameMatrix(scene->getDefaultCamera()->getProjectionMatrix(), before));
    EXPECT_TRUE(sameMatrix(scene->getDefaultCamera()->getProjectionMatrix(), expected));

    // A destroyed scene leaves no listener behind (a dangling one would be called here).
    drainPool();
    dispatcher->dispatchCustom(Director::EVENT_PROJECTION_CHANGED);
    dispatcher->setEnabled(wasEnabled);
}

}  // namespace
}  // namespace dk
