#pragma once
// What the head-up display tests stand on: the GUI fixture (menu sheets, fonts, frames of a fixed
// step, touches and keys) with the gameplay sheet added, a host screen with a court backdrop and a
// head-up layer, and the shared sound manager replaced by one over a recording player, so the
// effects played can be read back by name in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJSoundManager.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/RecordingAudioPlayer.h"

namespace hudtest {

class HudTest : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        dk::Texture2D* texture = _director->getTextureCache()->addImage("gameplay.webp");
        ASSERT_NE(texture, nullptr);
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay.plist", texture);

        auto recording = std::make_unique<dk::test::RecordingAudioPlayer>();
        audioPlayer_ = recording.get();
        audio_ = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(recording),
                                                              [](const std::string& n) { return "/res/" + n; });
        sounds_ = std::make_unique<XJSoundManager>(audio_.get(), [] { return 0.5; });
        XJSoundManager::setInstance(sounds_.get());

        host_ = dialogtest::HostScreen::create();
        ASSERT_NE(host_, nullptr);
        _director->replaceScene(host_);
        tick();
    }
    void TearDown() override {
        dialogtest::closeEveryDialog();
        XJSoundManager::setInstance(nullptr);
        GUISceneTest::TearDown();
    }

    // The effects played so far, by name ("audio/peep01.mp3" is "peep01"), in order.
    std::vector<std::string> effects() const {
        std::vector<std::string> names;
        const std::string prefix = "/res/audio/";
        for (const auto& call : audioPlayer_->callsOf("playEffect")) {
            std::string name = call.path;
            if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
            names.push_back(name);
        }
        return names;
    }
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

    dialogtest::HostScreen* host_ = nullptr;
    dk::test::RecordingAudioPlayer* audioPlayer_ = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio_;
    std::unique_ptr<XJSoundManager> sounds_;
};

}  // namespace hudtest
