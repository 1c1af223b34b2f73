// The substitute opponent's identity over the generated table and its pictures, with the used list
// in a fresh store: every handle once before any repeats, the trim to the ten newest once the table
// is used up, the capitalised aliases, and an opponent whose picture is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "game/flow/FakeOpponentNames.h"
#include "game/flow/XJFakeOpponent.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/gui/GUITestScene.h"
#include "tests/support/ScopedPrivateStore.h"
#include "tests/support/TestPaths.h"
#include "varko/utils/Json.h"

namespace {

std::int32_t indexOf(const std::string& handle) {
    for (std::size_t i = 0; i < kFakeOpponentCount; ++i) {
        if (fakeOpponentNames[i] == handle) return static_cast<std::int32_t>(i);
    }
    return -1;
}

class FakeOpponent : public guitest::GUISceneTest {
protected:
    void SetUp() override {
        GUISceneTest::SetUp();
        if (HasFatalFailure()) return;
        store_ = std::make_unique<dk::test::ScopedPrivateStore>("fake-opponent");
        auto* facade = ExternalService::getInstance();
        keptSettings_ = facade->settings;
        facade->settings = std::make_shared<XJSettings>();
        // A replayable source, so the share of capitals is the same every run.
        XJUtilities::setRandomSource([engine = std::make_shared<std::mt19937>(20240612u)] { return (*engine)(); });
    }
    void TearDown() override {
        XJUtilities::setRandomSource(nullptr);
        ExternalService::getInstance()->settings = keptSettings_;
        store_.reset();
        GUISceneTest::TearDown();
    }

    static std::shared_ptr<XJPlayerModel> generate() {
        auto player = std::make_shared<XJPlayerModel>();
        generateFakeOpponent(player);
        return player;
    }
    static std::vector<std::int32_t>& used() { return ExternalService::getInstance()->settings->usedBots; }

    std::shared_ptr<XJSettings> keptSettings_;
    std::unique_ptr<dk::test::ScopedPrivateStore> store_;
};

}  // namespace

TEST_F(FakeOpponent, EveryHandleOnceThenTheTenNewestAreAvoided) {
    std::set<std::string> handles;
    int capitalised = 0;
    int capitalisable = 0;
    for (std::size_t call = 0; call < kFakeOpponentCount; ++call) {
        auto player = generate();
        const std::string& id = player->playerId;
        ASSERT_TRUE(handles.insert(id).second) << "handle given twice: " << id << " at call " << call;
        ASSERT_GE(indexOf(id), 0) << id;
        ASSERT_NE(player->getAvatar(), nullptr) << "no picture for " << id;
        // Alias and id differ at most in a first letter made capital.
        ASSERT_EQ(player->alias.size(), id.size());
        EXPECT_EQ(player->alias.substr(1), id.substr(1));
        if (std::islower(static_cast<unsigned char>(id[0]))) {
            ++capitalisable;
            if (player->alias[0] != id[0]) {
                EXPECT_EQ(player->alias[0], std::toupper(static_cast<unsigned char>(id[0])));
                ++capitalised;
            }
        } else {
            EXPECT_EQ(player->alias[0], id[0]) << "digits stay as they are";
        }
    }
    EXPECT_EQ(handles.size(), kFakeOpponentCount);
    ASSERT_EQ(used().size(), kFakeOpponentCount);
    EXPECT_GT(capitalised, capitalisable * 4 / 10);
    EXPECT_LT(capitalised, capitalisable * 6 / 10);

    // The table is used up: the list becomes its last ten, newest first, and the next handle is
    // none of them.
    const std::vector<std::int32_t> before = used();
    const std::vector<std::int32_t> newestTen(before.rbegin(), before.rbegin() + 10);
    auto next = generate();
    const std::int32_t chosen = indexOf(next->playerId);
    ASSERT_GE(chosen, 0);
    std::vector<std::int32_t> expected = newestTen;
    expected.push_back(chosen);
    EXPECT_EQ(used(), expected);
    for (std::int32_t recent : newestTen) EXPECT_NE(chosen, recent);
    // Saved as it changed.
    EXPECT_EQ(dk::UserDefault::getInstance()->getStringForKey("ubs"), varko::intVectorToJson(expected));
}

TEST_F(FakeOpponent, AMissingPictureStillGivesACompleteOpponentWithoutAvatar) {
    // A resource tree without the pictures.
    matchtest::ScopedSearchPaths empty({dk::test::makeTempDir("no-pictures")});
    auto player = generate();
    EXPECT_GE(indexOf(player->playerId), 0);
    EXPECT_FALSE(player->alias.empty());
    EXPECT_EQ(player->getAvatar(), nullptr);
    EXPECT_EQ(used().size(), 1u);

    // An avatar already there is kept when the picture is missing.
    dk::RefPtr<dk::Node> kept(dk::Node::create());
    player->setAvatar(kept.get());
    loadFakeOpponentAvatar(player);
    EXPECT_EQ(player->getAvatar(), kept.get());
}
