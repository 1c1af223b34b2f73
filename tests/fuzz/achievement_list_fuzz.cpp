// Arbitrary text as the stored list of unlocked achievements: the manager takes the string elements
// of a JSON array and nothing else, and the list it would write reads back to the same set.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "game/services/XJAchievementManager.h"
#include "varko/utils/Json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/achievement-list-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    dk::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dk::UserDefault::getInstance()->setStringForKey(XJAchievementManager::kStoreKey, text);
    const XJAchievementManager manager;

    std::vector<std::string> expected;
    const bool array = varko::jsonToStringVector(text, expected);
    if (!array && !manager.getUnlockedIds().empty()) std::abort();
    for (const std::string& id : expected) {
        if (!manager.isUnlocked(id)) std::abort();
    }
    if (manager.getUnlockedIds().size() > expected.size()) std::abort();

    // What it would store reads back to the same ids.
    const auto& ids = manager.getUnlockedIds();
    std::vector<std::string> again;
    if (!varko::jsonToStringVector(varko::stringVectorToJson({ids.begin(), ids.end()}), again)) std::abort();
    if (std::vector<std::string>(ids.begin(), ids.end()) != again) std::abort();
    return 0;
}
