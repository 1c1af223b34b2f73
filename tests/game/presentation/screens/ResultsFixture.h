#pragma once
// What the results and versus screens stand on in their tests: the GUI fixture with the gameplay
// sheet beside the menu sheets, the English texts, analytics and sounds recorded, and finished
// games made to order (players with their kind, name, counters and winner flag).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/app/XJLocalization.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/RecordingAudioPlayer.h"

namespace screentest {

class RecordingAnalytics : public AnalyticsClient {
public:
    bool createApp() override { return true; }
    void initRemoteConfig() override {}
    void logEvent(const std::string& name, const Parameters& parameters) override {
        std::string line = name;
        for (const auto& [key, value] : parameters) line += " " + key + "=" + value;
        events.push_back(line);
    }
    void setCurrentScreen(const std::string& name) override { screens.push_back(name); }
    void setRemoteConfigDefaults(const RemoteConfigValues&) override {}
    std::shared_ptr<RemoteConfigFetch> fetchRemoteConfig(std::int64_t) override { return nullptr; }
    bool activateRemoteConfig() override { return false; }
    bool getRemoteConfigBool(const std::string&) override { return false; }
    std::int64_t getRemoteConfigInt(const std::string&) override { return 0; }
    std::string getRemoteConfigString(const std::string&) override { return {}; }

    std::vector<std::string> events;
    std::vector<std::string> screens;
};

// A sound manager over a recording player.
struct RecordedSound {
    RecordedSound() {
        auto owned = std::make_unique<dk::test::RecordingAudioPlayer>();
        player = owned.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(owned),
                                                             [](const std::string& n) { return "/res/" + n; });
        audio->preloadEffect("warmup.mp3");
        manager = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        player->calls.clear();
    }
    // The short names of the effects played, in order.
    std::vector<std::string> effects() const {
        std::vector<std::string> names;
        for (const auto& call : player->callsOf("playEffect")) {
            std::string name = call.path.substr(call.path.rfind('/') + 1);
            names.push_back(name.substr(0, name.rfind('.')));
        }
        return names;
    }
    dk::test::RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> manager;
};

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
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        dk::Texture2D* texture = _director->getTextureCache()->addImage("gameplay.webp");
        ASSERT_NE(texture, nullptr);
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay.plist", texture);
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

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    RecordedSound sound;
};

}  // namespace screentest
