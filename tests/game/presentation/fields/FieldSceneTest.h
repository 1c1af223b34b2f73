#pragma once
// Field scenes on the offscreen context with the build's sheets (gameplay and the fields'), both
// random sources seeded, sounds recorded, and time stepped at a fixed frame: either a bare scene
// whose layers the test builds like the match core does, or a whole match from the catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "game/presentation/fields/XJGameplayScene.h"
#include "tests/assets/GameData.h"
#include "tests/game/match/GameViews.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/TestPlayerModel.h"
#include "tests/support/RecordingAudioPlayer.h"

namespace fieldtest {

class FieldSceneTest : public matchtest::MatchGLTest {
protected:
    static constexpr float kDt = 1.0f / 64.0f;  // exact in binary

    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        loadFieldSheets({"classic_f", "street_f", "jupiter_f", "storm_f"});
        if (HasFatalFailure()) return;
        // The start-up loader registers the fire every match attaches.
        XJParticleManager::getInstance()->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
        seed(7);
        auto player = std::make_unique<dk::test::RecordingAudioPlayer>();
        recorder = player.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(player),
                                                             [](const std::string& n) { return "/res/" + n; });
        sounds = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        VisibleRect::refresh();
    }

    void TearDown() override {
        for (dk::Node* layer : layers) layer->removeFromParent(true);
        layers.clear();
        if (scene_) {
            scene_->onExit();
            scene_->cleanup();
        }
        scene_ = nullptr;
        controller_.reset();
        XJSoundManager::setInstance(nullptr);  // a test may have put its recorder there
        MatchGLTest::TearDown();  // clears the shared particle systems too
        XJUtilities::setRandomSource({});
    }

    // Replays both random sources from the seed.
    static void seed(std::uint32_t value) {
        std::srand(value);
        auto gen = std::make_shared<std::mt19937>(value);
        XJUtilities::setRandomSource([gen] { return static_cast<std::uint32_t>((*gen)()); });
    }

    // A full-screen layer at the visible origin, as the match core makes them.
    static dk::Node* makeLayer() {
        dk::Node* layer = dk::Node::create();
        layer->setAnchorPoint(dk::Vec2::ZERO);
        layer->setPosition(VisibleRect::getLeftBottom());
        layer->setContentSize(VisibleRect::getRect().size);
        return layer;
    }

    // A bare field scene on the recorder with the background (z 1), foreground (z 6), particle (z 7)
    // and overlay (z 10) layers filled by its hooks, running but not yet past its entrance.
    template <class Scene>
    Scene* buildScene(bool lowEnd) {
        auto scene = dk::retained(Scene::create());
        if (!scene) return nullptr;
        scene->setLowEnd(lowEnd);
        scene->setSoundManager(sounds.get());
        background = makeLayer();
        foreground = makeLayer();
        particles = makeLayer();
        overlay = makeLayer();
        scene->addChild(background, 1);
        scene->addChild(foreground, 6);
        scene->addChild(particles, 7);
        scene->addChild(overlay, 10);
        layers = {background, foreground, particles, overlay};
        scene->buildBackground(background);
        scene->buildForeground(foreground);
        scene->buildOverlay(overlay);
        scene->addAmbientParticles(particles);
        scene->onEnter();
        scene_ = scene;
        return scene.get();
    }

    // The end of the entrance: the scene's animations start.
    void endEntrance() { scene_->onEnterTransitionEnd(); }

    // Fixed frames of the director's scheduler (actions and updates) for `seconds`.
    void step(float seconds) {
        auto* scheduler = _director->getScheduler();
        for (float t = 0.0f; t + 1e-6f < seconds; t += kDt) scheduler->update(kDt);
    }

    // How often the recorder was asked to play the effect "name".
    int played(const std::string& name) const {
        int count = 0;
        for (const auto& call : recorder->callsOf("playEffect")) {
            count += call.path == "/res/audio/" + name + ".mp3";
        }
        return count;
    }

    // The field's context in the mode with one local player.
    static std::shared_ptr<XJGameContext> contextFor(const std::string& key, XJMatchMode mode) {
        XJGameConfiguration config;
        config.fieldItem = gamedata::findItem(key);
        if (!config.fieldItem) return nullptr;
        auto context = config.createGameContext();
        context->model.mode = mode;
        context->players.push_back(matchtest::basketballPlayerModel("local", XJPlayerKind::local));
        return context;
    }

    // A whole match on its field scene, on screen and past its entrance (the countdown runs).
    XJGameController& startMatch(const std::shared_ptr<XJGameContext>& context) {
        controller_ = std::make_unique<XJGameController>();
        controller_->init(context);
        matchtest::gameScene(controller_->getScene())->setSoundManager(sounds.get());
        _director->mainLoop();
        return *controller_;
    }

    dk::test::RecordingAudioPlayer* recorder = nullptr;  // the engine's
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> sounds;
    dk::Node* background = nullptr;  // the layers of a bare scene
    dk::Node* foreground = nullptr;
    dk::Node* particles = nullptr;
    dk::Node* overlay = nullptr;
    std::vector<dk::Node*> layers;
    dk::RefPtr<XJGameplayScene> scene_;
};

}  // namespace fieldtest
