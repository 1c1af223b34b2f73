#pragma once
// What the results and versus screens stand on in their tests: the GUI fixture with the gameplay
// sheet beside the menu sheets, the English texts, analytics and sounds recorded, and finished
// games made to order (players with their kind, name, counters and winner flag).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/RecordingAnalytics.h"

namespace screentest {

struct PlayerSetup {
    XJPlayerKind kind = XJPlayerKind::local;
    std::string alias;
    int score = 0;
    int totalShots = 0;
    int inShots = 0;
    bool winner = false;
    bool avatar = false;  // a picture of its own ("avatarComputer.png"), else none
};

class ScreenTest : public guitest::GUISceneTest {
protected:
    // Entrances of many frames; no pixel is probed.
    float drawScale() const override { return 0.5f; }

    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        loadSheets({"gameplay"});
        if (HasFatalFailure()) return;
        XJLocalization::getInstance()->loadFile("en.json");
        setAnalyticsClient(analytics);
    }
    void TearDown() override {
        setAnalyticsClient(nullptr);
        XJLocalization::getInstance()->loadText("{}");
        GUISceneTest::TearDown();
    }

    std::shared_ptr<XJGame> makeGame(XJMatchMode mode, const std::vector<PlayerSetup>& players) {
        auto context = std::make_shared<XJGameContext>();
        context->model.mode = mode;
        auto game = std::make_shared<XJGame>();
        game->setContext(context);
        for (const PlayerSetup& setup : players) {
            auto model = std::make_shared<XJPlayerModel>();
            model->playerId = setup.alias;
            model->alias = setup.alias;
            model->kind = setup.kind;
            if (setup.avatar) model->setAvatar(dk::Sprite::createWithSpriteFrameName("avatarComputer.png"));
            auto player = std::make_shared<XJPlayer>();
            player->init(context, model);
            player->getScoreModel()->setScore(setup.score);
            player->getScoreModel()->setTotalShots(setup.totalShots);
            player->getScoreModel()->setInShots(setup.inShots);
            player->setWinner(setup.winner);
            game->addPlayer(player);
        }
        return game;
    }

    // The centre of a node in scene coordinates.
    static dk::Vec2 centreOf(const dk::Node* node) {
        const dk::Size size = node->getContentSize();
        return node->convertNodeToWorld(dk::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
    dk::test::RecordedSounds sound;
};

}  // namespace screentest
