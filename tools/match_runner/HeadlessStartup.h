#pragma once
// What the headless tools share with the game's start-up: its resources loaded through the game's
// loader with the director's frames driven by hand, and a catalogue entry looked up by key.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/GLView.h"
#include "game/app/AppDelegate.h"
#include "game/app/XJLoader.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJGameItemField.h"

namespace match_runner {

// The game's start-up resources from `folder` (its hd pictures on a frame at least 1500 pixels
// wide), through the game's loader, with frames advancing `now` until all are in. False, with a
// log line, when the folder holds no field catalogue or the resources do not all come in.
inline bool loadStartupResources(const std::string& folder, dk::Director::Clock::time_point& now) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "fields" / "main_fields.json", error)) {
        dk::log("resources: %s holds no field catalogue (fields/main_fields.json)", folder.c_str());
        return false;
    }
    dk::Director* director = dk::Director::getInstance();
    const bool wide = director->getOpenGLView()->getFrameSize().width >= 1500.0f;
    std::vector<std::string> paths;
    if (wide) paths.push_back(folder + "/hd");
    paths.push_back(folder + "/sd");
    paths.push_back(folder);
    dk::FileUtils::getInstance()->setSearchPaths(paths);
    director->setContentScaleFactor(wide ? 2.0f : 1.0f);

    XJLoader loader;
    bool done = false;
    loader.loadResources(AppDelegate::startupResources(), [&done] { done = true; });
    // The sheet images come back from the loader thread on later frames, as fast as it decodes them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        now += std::chrono::microseconds(1000000 / 60);
        director->mainLoop();
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!done) dk::log("resources: the start-up resources did not all come in");
    return done;
}

// The field, else the challenge, of the catalogue with that key; null when there is none.
inline std::shared_ptr<XJGameItemField> findFieldOrChallenge(const std::string& key) {
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            if (item && item->key == key) return item;
        }
    }
    return nullptr;
}

}  // namespace match_runner
