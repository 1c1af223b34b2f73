// A scene draws its tree once per visible camera, in camera order, and the renderer runs after
// each camera's visit.
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/scene/Camera.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

// Logs "visit:<camera>" when drawn and "run:<camera>" when the renderer executes its command.
class CameraProbe : public Node {
public:
    // The log belongs to the fixture and is only pointed to, so it has to outlive the probe.
    explicit CameraProbe(std::vector<std::string>* log) : _log(log) {}
    void draw(Renderer* renderer, const Mat4&, std::uint32_t) override {
        // Read at draw time, so a draw outside any camera's visit logs "none".
        const std::string name = Camera::getVisitingCamera() ? Camera::getVisitingCamera()->getName() : "none";
        _log->push_back("visit:" + name);
        _command.init(0.0f);
        // The name is captured by value: the command runs later, after the visiting camera may
        // have changed.
        _command.func = [this, name] { _log->push_back("run:" + name); };
        // The same command object is queued for every camera, so the visit/run pairs only come out
        // in order if the renderer runs it before the next visit re-initialises it.
        renderer->addCommand(&_command);
    }

private:
    std::vector<std::string>* _log;
    CustomCommand _command;
};

class SceneRenderTest : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _scene = Scene::create();
        _scene->getDefaultCamera()->setName("default");
        auto* probe = new CameraProbe(&_log);
        probe->autorelease();
        _scene->addChild(probe);
        // One full frame first, so the scene is running before any test; its entries are then
        // cleared.
        _director->runWithScene(_scene);
        _director->mainLoop();
        _log.clear();
    }
    Camera* camera(const std::string& name) {
        Camera* c = Camera::create();
        c->setName(name);
        _scene->addChild(c);
        return c;
    }
    std::vector<std::string> render() {
        _log.clear();
        // Calls the scene's render directly inside the view's frame, without the director's main
        // loop.
        _view->renderScene([this] { _scene->render(_director->getRenderer(), Mat4::IDENTITY, nullptr); });
        return _log;
    }

    Scene* _scene = nullptr;
    std::vector<std::string> _log;
};

TEST_F(SceneRenderTest, EachCameraVisitsThenTheRendererRunsInJoiningOrder) {
    camera("second");
    camera("third");
    EXPECT_EQ(render(),
              (std::vector<std::string>{"visit:default", "run:default", "visit:second", "run:second", "visit:third",
                                        "run:third"}));
    // Once all cameras are done, no camera is left marked as visiting.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

TEST_F(SceneRenderTest, AnInvisibleCameraDrawsNothing) {
    Camera* hidden = camera("hidden");
    hidden->setVisible(false);
    EXPECT_EQ(render(), (std::vector<std::string>{"visit:default", "run:default"}));
    _scene->getDefaultCamera()->setVisible(false);
    // With the default camera hidden as well, no camera draws and the log stays empty.
    EXPECT_TRUE(render().empty());
}

TEST_F(SceneRenderTest, TheFrameLoopDrawsTheRunningSceneOncePerFrame) {
    _director->mainLoop();
    EXPECT_EQ(_log, (std::vector<std::string>{"visit:default", "run:default"}));
}

}  // namespace
}  // namespace dk
