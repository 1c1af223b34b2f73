#pragma once
// Fixture for a celebration node played by the director's action manager at a fixed frame time: the
// node created on the gameplay sheet's frames (no GL), running for the life of the test, and a clock
// of the time since the last play.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "tests/game/match/GameplayFrames.h"

namespace matchtest {

template <class Anim>
class CelebrationTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 64.0f;  // exact in binary: elapsed times land on the boundaries

    CelebrationTest() {
        if (!anim) return;
        anim->onEnter();  // a node that is not running keeps its actions paused
    }
    ~CelebrationTest() override {
        if (!anim) return;
        anim->cleanup();
        anim->onExit();
        anim = nullptr;
    }

    // One frame; the first after a play starts that play's clock at 0.
    void frame() {
        dk::Director::getInstance()->getScheduler()->update(kDt);
        clock = started ? clock + kDt : 0.0f;
        started = true;
    }
    // Call right after starting a play.
    void restartClock() { started = false; }

    ScopedGameplayFrames frames;
    dk::RefPtr<Anim> anim = dk::retained(Anim::create());
    float clock = 0.0f;
    bool started = false;
};

}  // namespace matchtest
