#pragma once
// The game as a process of its own for the online checks: data, configuration and cache folders of
// its own, and a settings store that names where to meet and the player's name, as a player would
// have written them.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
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

// A network of the game's own, for a check that must find one on any machine: the game runs in a
// network namespace of its own whose interfaces are loopback and one made there, up, with an address
// that leads nowhere. Nothing it sends leaves the namespace, and loopback there is its own. Root
// makes the namespace, anyone else through a user namespace; where neither may, or iproute2's `ip`
// is missing, the command ends with a status other than 0 before the game starts, the reason in its
// error output. A kernel without dummy interfaces gets a pair of virtual ethernet ends instead.
// These are the arguments of unshare(1) that run `program` with `args` so.
inline std::vector<std::string> ownNetworkArgs(const std::string& program, const std::vector<std::string>& args) {
    static const char* const kSetUp =
        "set -e\n"
        "PATH=$PATH:/usr/sbin:/sbin\n"
        "ip link set lo up\n"
        "if ! ip link add dk0 type dummy 2>/dev/null; then\n"
        "  ip link add dk0 type veth peer name dk1\n"
        "  ip link set dk1 up\n"
        "fi\n"
        "ip link set dk0 up\n"
        "ip addr add 10.200.0.1/24 dev dk0\n"
        "exec \"$@\"\n";
    std::vector<std::string> all = {"--net"};
    if (::geteuid() != 0) all.push_back("--map-root-user");
    all.insert(all.end(), {"--", "/bin/sh", "-c", kSetUp, "sh", program});
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The first of the folders of PATH that holds `name`; empty when none does.
inline std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return {};
}

// Makes a fresh folder named after `tag` with the game's three folders in it, writes the store (the
// meeting address at `rendezvousPort`, the name `alias`, then `settings`) and starts the game with
// `args`, its output in out.txt and err.txt there, in a network of its own when `ownNetwork` (see
// ownNetworkArgs). Returns the process id, <= 0 when it did not start; `dir` receives the folder.
inline pid_t startOnlineGame(const std::string& tag, std::uint16_t rendezvousPort, const std::string& alias,
                             const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& settings, std::string& dir,
                             bool ownNetwork = false) {
    dir = dk::test::makeTempDir(tag);
    for (const char* folder : {"/data/dunkora", "/config", "/cache"}) std::filesystem::create_directories(dir + folder);
    {
        dk::DefaultsStore store(storePathIn(dir));
        store.setValue("mp_rendezvous", dk::Value(dk::test::loopbackAddress(rendezvousPort)));
        store.setValue("gc_alias", dk::Value(alias));
        for (const auto& [key, value] : settings) store.setValue(key, dk::Value(value));
        EXPECT_TRUE(store.synchronize());
    }
    const std::vector<std::string> folders = {"XDG_DATA_HOME=" + dir + "/data", "XDG_CONFIG_HOME=" + dir + "/config",
                                              "XDG_CACHE_HOME=" + dir + "/cache"};
    if (!ownNetwork)
        return dk::test::startProcess(dk::test::gameExecutable(), args, dir + "/out.txt", dir + "/err.txt", folders);
    const std::string unshare = onPath("unshare");
    EXPECT_FALSE(unshare.empty()) << "util-linux's unshare makes the game's own network";
    if (unshare.empty()) return -1;
    return dk::test::startProcess(unshare, ownNetworkArgs(dk::test::gameExecutable(), args), dir + "/out.txt",
                                  dir + "/err.txt", folders);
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
