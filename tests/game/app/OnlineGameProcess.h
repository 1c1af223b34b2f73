#pragma once
// The game as a process of its own for the online checks: data, configuration and cache folders of
// its own, and a settings store that names where to meet and the player's name, as a player would
// have written them.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/Value.h"
#include "engine/core/files/DefaultsStore.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreePort.h"
#include "tests/support/TestPaths.h"

namespace onlinetest {

// The store the game reads in a folder `startOnlineGame` made.
inline std::string storePathIn(const std::string& dir) { return dir + "/data/dunkora/UserDefault.json"; }

// Makes a fresh folder named after `tag` with the game's three folders in it, writes the store (the
// meeting address at `rendezvousPort`, the name `alias`, then `settings`) and starts the game with
// `args`, its output in out.txt and err.txt there. Returns the process id, <= 0 when it did not
// start; `dir` receives the folder.
inline pid_t startOnlineGame(const std::string& tag, std::uint16_t rendezvousPort, const std::string& alias,
                             const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& settings, std::string& dir) {
    dir = dk::test::makeTempDir(tag);
    for (const char* folder : {"/data/dunkora", "/config", "/cache"}) std::filesystem::create_directories(dir + folder);
    {
        dk::DefaultsStore store(storePathIn(dir));
        store.setValue("mp_rendezvous", dk::Value(dk::test::loopbackAddress(rendezvousPort)));
        store.setValue("gc_alias", dk::Value(alias));
        for (const auto& [key, value] : settings) store.setValue(key, dk::Value(value));
        EXPECT_TRUE(store.synchronize());
    }
    return dk::test::startProcess(
        dk::test::gameExecutable(), args, dir + "/out.txt", dir + "/err.txt",
        {"XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config", "XDG_CACHE_HOME=" + dir + "/cache"});
}

// The game time a log gives on the line after the first one holding `text`; -1 when it has none.
inline double gameTimeAfter(const std::string& log, const std::string& text) {
    const std::size_t at = log.find(text);
    if (at == std::string::npos) return -1.0;
    std::smatch m;
    const std::string rest = log.substr(at);
    if (!std::regex_search(rest, m, std::regex("\ngame time: ([0-9.]+) s"))) return -1.0;
    return std::stod(m[1]);
}

}  // namespace onlinetest
