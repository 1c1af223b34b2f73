#pragma once
// A director on an offscreen context with what a match's set-up reads: the gameplay sheet and the
// shape cache. The fixture's controller goes before the sheet it draws from.
#include <gtest/gtest.h>

#include <memory>

#include "game/match/control/XJGameController.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameplaySheet.h"
#include "tests/support/RendererFixture.h"

namespace matchtest {

class MatchGLTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        sheet_ = std::make_unique<ScopedGameplaySheet>();
        ASSERT_TRUE(gamedata::loadShapes());
    }

    void TearDown() override {
        controller_.reset();
        sheet_.reset();
        RendererTest::TearDown();
    }

    std::unique_ptr<ScopedGameplaySheet> sheet_;
    std::unique_ptr<XJGameController> controller_;
};

}  // namespace matchtest
