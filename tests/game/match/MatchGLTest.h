#pragma once
// A director on an offscreen context with what a match's set-up reads: the gameplay sheet and the
// shape cache. The fixture's controller goes before the sheet it draws from.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/flow/XJMatchViewFactory.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJParticleManager.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameplaySheet.h"
#include "tests/support/RendererFixture.h"

namespace matchtest {

class MatchGLTest : public dk::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        XJMatchViewFactory::install();
        sheet_ = std::make_unique<ScopedGameplaySheet>();
        ASSERT_TRUE(gamedata::loadShapes());
    }

    void TearDown() override {
        controller_.reset();
        sheet_.reset();
        // The registered effects outlive any match, but not the director they were made under.
        XJParticleManager::getInstance()->clear();
        RendererTest::TearDown();
    }

    // The field scenes' sheets of the small-resolution tree, by name ("classic_f", ...).
    void loadFieldSheets(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const std::string base = matchtest::resDir() + "/sd/" + name;
            dk::Texture2D* texture = _director->getTextureCache()->addImage(base + ".webp");
            ASSERT_NE(texture, nullptr) << base;
            dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", texture);
        }
    }

    std::unique_ptr<ScopedGameplaySheet> sheet_;
    std::unique_ptr<XJGameController> controller_;
};

}  // namespace matchtest
