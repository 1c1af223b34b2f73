// The console reaches the real GL view: its resolution command sets the design resolution and its
// simulated touches arrive as touches.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

// _director and _view come from RendererTest; the console is built only when the renderer set up
// without a fatal failure.
class ConsoleViewTest : public test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _console = RefPtr<Console>::adopt(new Console());
    }
    void TearDown() override {
        // Releasing the console before the base TearDown ends it while the fixture's director and
        // view still exist.
        _console = nullptr;
        RendererTest::TearDown();
    }
    // Runs a command without a connection (its answers go nowhere) and the engine-thread work.
    void run(const char* name, const char* sub, const std::string& args) {
        const Console::Command* command = _console->getCommand(name);
        ASSERT_NE(command, nullptr);
        if (sub) command = command->getSubCommand(sub);
        ASSERT_NE(command, nullptr);
        // Descriptor -1 sends the answers nowhere; the zero-length scheduler update then runs the
        // work the command queued, which is when the view or the touches change.
        command->callback(-1, args);
        _director->getScheduler()->update(0.0f);
    }

    RefPtr<Console> _console;
};

TEST_F(ConsoleViewTest, ResolutionCommandSetsTheViewsDesignResolution) {
    run("resolution", nullptr, "750 375 2");
    // The arguments 750 375 2 yield a 750 by 375 design size under SHOW_ALL.
    EXPECT_EQ(_view->getDesignResolutionSize(), Size(750, 375));
    EXPECT_EQ(_view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
}

TEST_F(ConsoleViewTest, SimulatedTapsArriveAsTouches) {
    std::vector<Vec2> began;
    int ended = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        began.push_back(t->getLocationInView());
        return true;
    };
    listener->onTouchEnded = [&](Touch*, Event*) { ++ended; };
    _director->getEventDispatcher()->addListenerWithPriority(listener, 1);
    // The tap arrives as one touch that begins at view point (30, 40) and then ends once.
    run("touch", "tap", "tap 30 40");
    ASSERT_EQ(began.size(), 1u);
    EXPECT_EQ(began[0], Vec2(30, 40));
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace dk
