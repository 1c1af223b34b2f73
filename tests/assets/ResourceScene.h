#pragma once
// A director on the offscreen context that reads the generated resource tree: files are looked up
// in res/, time advances only when a test ticks, and every tick draws one frame.
#include "engine/core/Director.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RendererFixture.h"

#include <chrono>
#include <cmath>
#include <memory>

namespace dk::test {

class ResourceSceneTest : public RendererTest {
protected:
    void SetUp() override {
        Director::setClockSource([this] { return _now; });
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        _director->setContentScaleFactor(1.0f);
        _paths = std::make_unique<matchtest::ScopedSearchPaths>(std::vector<std::string>{matchtest::resDir()});
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        RendererTest::TearDown();
        _paths.reset();
        Director::setClockSource(nullptr);
    }

    void tick(double seconds = 1.0 / 60.0) {
        _now += std::chrono::microseconds(std::llround(seconds * 1e6));
        _director->mainLoop();
    }

    Director::Clock::time_point _now{std::chrono::seconds(1000)};
    std::unique_ptr<matchtest::ScopedSearchPaths> _paths;
};

}  // namespace dk::test
