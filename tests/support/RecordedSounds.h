#pragma once
// A sound manager over a recording player, past the point where the audio engine starts
// forwarding to its player, so every effect, music and stop call can be read back.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "game/match/effects/XJSoundManager.h"
#include "tests/support/RecordingAudioPlayer.h"

namespace dk::test {

struct RecordedSounds {
    RecordedSounds() {
        auto owned = std::make_unique<RecordingAudioPlayer>();
        player = owned.get();
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(owned),
                                                             [](const std::string& n) { return "/res/" + n; });
        audio->preloadEffect("warmup.mp3");
        manager = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        player->calls.clear();
    }
    // The effect names played, in order ("tab", "back" ...).
    std::vector<std::string> effects() const {
        std::vector<std::string> names;
        for (const auto& call : player->callsOf("playEffect")) names.push_back(shortName(call.path));
        return names;
    }
    std::vector<std::string> music() const {
        std::vector<std::string> names;
        for (const auto& call : player->callsOf("playMusic")) names.push_back(shortName(call.path));
        return names;
    }
    // "/res/audio/peep01.mp3" is "peep01".
    static std::string shortName(const std::string& path) {
        std::string name = path.substr(path.find_last_of('/') + 1);
        return name.substr(0, name.rfind(".mp3"));
    }

    RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> manager;
};

}  // namespace dk::test
