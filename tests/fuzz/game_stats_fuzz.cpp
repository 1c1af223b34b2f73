// Arbitrary text as the stored statistics and completed challenges: refused with nothing changed,
// or read into values that write and read back unchanged, each challenge once.
#include <cstdlib>
#include <set>
#include <string>

#include "game/services/state/GameState.h"

namespace {

std::string written(const GameState::GameStats& stats) {
    std::string text;
    if (!stats.writeJson(text)) std::abort();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    GameState::GameStats stats;
    stats.onlineWins = 7;
    stats.offlineAccuracy = 12.5f;
    stats.completedChallenges = {"kept"};
    const std::string before = written(stats);

    if (stats.readJson(text)) {
        // Whatever was read has a stored form that reads back the same.
        const std::string once = written(stats);
        GameState::GameStats again;
        if (!again.readJson(once) || written(again) != once) std::abort();
        // Every profile row can be shown.
        stats.getOnlineProfileRows();
        stats.getMachineProfileRows();
        stats.getOfflineProfileRows();
    } else if (written(stats) != before) {
        std::abort();
    }

    const std::size_t count = stats.completedChallenges.size();
    if (!stats.readChallenges(text)) {
        if (stats.completedChallenges.size() != count) std::abort();
    } else if (stats.completedChallenges.empty() || stats.completedChallenges.front() != "kept") {
        std::abort();
    }
    // Each key once, the one held before included.
    const std::set<std::string> keys(stats.completedChallenges.begin(), stats.completedChallenges.end());
    if (keys.size() != stats.completedChallenges.size()) std::abort();
    return 0;
}
