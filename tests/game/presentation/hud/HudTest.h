#pragma once
// What the head-up display tests stand on: the GUI fixture (menu sheets, fonts, frames of a fixed
// step, touches and keys) with the gameplay sheet added, a host screen with a court backdrop and a
// head-up layer, and the shared sound manager replaced by one over a recording player, so the
// effects played can be read back by name in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/RecordedSounds.h"

namespace hudtest {

// One player of a test match.
struct Seat {
    std::string alias;
    XJPlayerKind kind;
};

class HudTest : public guitest::GUISceneTest {
protected:
    // Countdowns of many frames; pixels are probed at scene points only.
    float drawScale() const override { return 0.5f; }

    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"gameplay"});
        if (HasFatalFailure()) return;

        XJSoundManager::setInstance(sounds_.manager.get());

        // The texts a player reads, in English.
        XJLocalization::getInstance()->loadFile("en.json");

        host_ = dialogtest::HostScreen::create();
        ASSERT_NE(host_, nullptr);
        _director->replaceScene(host_);
        tick();
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        controller_.reset();
        XJSoundManager::setInstance(nullptr);
        XJLocalization::getInstance()->loadText("{}");
        GUISceneTest::TearDown();
    }

    // The effects played so far, by name ("audio/peep01.mp3" is "peep01"), in order.
    std::vector<std::string> effects() const { return sounds_.effects(); }
    int count(const std::string& effect) const {
        int n = 0;
        for (const auto& name : effects()) n += name == effect;
        return n;
    }

    // The classic court behind everything, as in a match.
    void addCourt() {
        const dk::Size win = host_->getContentSize();
        host_->addChild(dk::LayerColor::create(dk::Color4B(130, 204, 241, 255), win.width, win.height), 0);
        if (dk::Sprite* court = dk::Sprite::create("gp_backgrounds/bg_classic.webp")) {
            court->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            host_->addChild(court, 0);
        }
    }

    // A match of that mode with those players, its display on the host screen at z 9.
    XJHUD* makeHud(XJMatchMode mode, const std::vector<Seat>& seats) {
        context_ = std::make_shared<XJGameContext>();
        context_->model.mode = mode;
        game_ = std::make_shared<XJGame>();
        game_->setContext(context_);
        for (const Seat& seat : seats) {
            auto model = std::make_shared<XJPlayerModel>();
            model->playerId = "G:" + seat.alias;
            model->alias = seat.alias;
            model->kind = seat.kind;
            auto player = std::make_shared<XJPlayer>();
            player->init(context_, model);
            game_->addPlayer(player);
        }
        controller_ = std::make_unique<XJGameController>();
        controller_->setGame(game_);
        XJHUD* hud = XJHUD::create();
        EXPECT_NE(hud, nullptr);
        if (!hud) return nullptr;
        controller_->setHUD(hud);
        hud->initWithController(controller_.get());
        host_->addChild(hud, 9);
        return hud;
    }
    // A 90-second clock on the display, as the match core adds it.
    XJNodeTimer* addClock(XJHUD* hud) {
        XJFieldModel field;
        field.maxTime = 90;
        XJNodeTimer* clock = XJNodeTimer::create();
        clock->initWithModel(field);
        game_->setNodeTimer(clock);
        hud->setClock(clock);
        hud->addChild(clock);
        return clock;
    }
    static dk::Vec2 centreOf(const dk::Node* node) {
        const dk::Size s = node->getContentSize();
        return node->convertNodeToWorld(dk::Vec2(s.width / 2.0f, s.height / 2.0f));
    }

    dialogtest::HostScreen* host_ = nullptr;
    std::shared_ptr<XJGameContext> context_;
    std::shared_ptr<XJGame> game_;
    std::unique_ptr<XJGameController> controller_;
    dk::test::RecordedSounds sounds_;
};

}  // namespace hudtest
