// The platform's services as the facade makes them on Linux: online searches go to the rendezvous of
// the setting "mp_rendezvous", as the player the local game service signed in. The rendezvous is a
// free port of 127.0.0.1, never the game's own, so a game running on this machine is not disturbed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/ExternalService.h"
#include "game/services/XJAchievementManager.h"
#include "game/services/XJServiceFactories.h"
#include "tests/support/FreePort.h"
#include "tests/support/TestPaths.h"
#include "varko/gamecenter/linux/AchievementCatalogue.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"
#include "varko/multiplayer/MultiplayerMatch.h"
#include "varko/multiplayer/linux/LinuxMultiplayerService.h"
#include "varko/multiplayer/linux/Rendezvous.h"

namespace {

using varko::multiplayer::LinuxMultiplayerService;
using varko::multiplayer::MatchRequest;
using varko::multiplayer::MultiplayerError;
using MatchPtr = ExternalService::MatchPtr;

// A facade of its own, made with the platform's factories.
class PlatformFacade : public ExternalService {};

void update(int count = 1) {
    for (int i = 0; i < count; ++i) {
        dk::Director::getInstance()->getScheduler()->update(0.01f);
        std::this_thread::yield();
    }
}

bool updateUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) update();
    return done();
}

struct Answer {
    int calls = 0;
    MatchPtr match;
    MultiplayerError error;
    std::function<void(const MatchPtr&, const MultiplayerError&)> callback() {
        return [this](const MatchPtr& m, const MultiplayerError& e) {
            ++calls;
            match = m;
            error = e;
        };
    }
};

class PlatformServices : public ::testing::Test {
protected:
    void SetUp() override {
        dk::UserDefault::destroyInstance();
        dk::FileUtils::getInstance()->setWritablePath(dk::test::makeTempDir("platform-services") + "/");
        XJLocalization::getInstance()->loadFile("en.json");
        port_ = dk::test::freePort();
        ASSERT_NE(port_, 0);
        auto* store = dk::UserDefault::getInstance();
        store->setStringForKey(varko::multiplayer::kRendezvousSetting, dk::test::loopbackAddress(port_));
        store->setStringForKey(varko::gamecenter::LinuxGameCenterService::kAliasKey, "Alice");
    }
    void TearDown() override {
        for (auto* answer : {&ours_, &theirs_}) {
            if (answer->match) answer->match->removeAllListeners();
            answer->match.reset();
        }
        peer_.reset();
        facade_.reset();
        update(20);
        dk::UserDefault::destroyInstance();
    }

    // The facade, started and signed in as the game does at launch.
    void start() {
        facade_ = std::make_unique<PlatformFacade>();
        facade_->initializeSocial();
        ASSERT_TRUE(updateUntil([&] { return facade_->isLoggedIn(); }));
    }

    // A second player searching at the same rendezvous with the group of an online level.
    void peerSearches(std::uint32_t group) {
        peer_ = LinuxMultiplayerService::create(
            [] {
                return varko::multiplayer::LocalPlayer{"bob", "Bob"};
            },
            dk::test::loopbackAddress(port_));
        MatchRequest request;
        request.minPlayers = 2;
        request.maxPlayers = 2;
        request.playerGroup = group;
        peer_->findAutoMatch(request, theirs_.callback());
    }

    static XJMultiplayerRequest firstLevel() {
        XJMultiplayerRequest request;
        request.minPlayers = 2;
        request.maxPlayers = 2;
        request.autoMatch = true;
        request.level = 1;
        request.group = "amateur";
        return request;
    }

    std::uint16_t port_ = 0;
    std::unique_ptr<PlatformFacade> facade_;
    std::shared_ptr<LinuxMultiplayerService> peer_;
    Answer ours_, theirs_;
};

TEST_F(PlatformServices, AnOnlineSearchMeetsAPeerAtTheRendezvousAsTheSignedInPlayer) {
    start();
    ASSERT_NE(std::dynamic_pointer_cast<LinuxMultiplayerService>(facade_->multiplayerService), nullptr);
    const std::string id = facade_->getPlayerId();
    ASSERT_FALSE(id.empty());

    facade_->findMatch(firstLevel(), ours_.callback());
    update(3);
    peerSearches((1u << 5) | 1u);  // the first level's group
    ASSERT_TRUE(updateUntil([&] { return ours_.calls == 1 && theirs_.calls == 1; }));
    ASSERT_NE(ours_.match, nullptr) << ours_.error.message;
    ASSERT_NE(theirs_.match, nullptr) << theirs_.error.message;
    EXPECT_EQ(facade_->multiplayerService->getCurrentMatch(), ours_.match);
    EXPECT_EQ(ours_.match->getPlayerIDs(), (std::vector<std::string>{"bob", id}));
    EXPECT_EQ(ours_.match->getLocalPlayer().playerAlias, "Alice");

    // The peer knows us by the game service's id and the alias the player chose.
    std::vector<varko::multiplayer::MultiplayerMatch::PlayerInfo> seen;
    theirs_.match->requestPlayersInfo({id}, false,
                                      [&](const auto& records, const MultiplayerError&) { seen = records; });
    ASSERT_TRUE(updateUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0].playerAlias, "Alice");

    // Leaving the search afterwards drops the match the service kept.
    facade_->cancelAutoMatch();
    EXPECT_EQ(facade_->multiplayerService->getCurrentMatch(), nullptr);
}

TEST_F(PlatformServices, AnotherLevelsPeerIsNeverMet) {
    start();
    XJMultiplayerRequest request = firstLevel();
    request.level = 2;
    facade_->findMatch(request, ours_.callback());
    update(3);
    peerSearches((1u << 5) | 1u);
    update(300);
    EXPECT_EQ(ours_.calls + theirs_.calls, 0);
    facade_->cancelAutoMatch();
    ASSERT_TRUE(updateUntil([&] { return ours_.calls == 1; }));
    EXPECT_EQ(ours_.match, nullptr);
    EXPECT_TRUE(ours_.error.isSuccess());
    peer_->cancelAutoMatch();
}

TEST_F(PlatformServices, WithoutTheGameServiceOfTheSameFactoriesASearchHasNobodyToPlayAs) {
    // Another game service was put in, so the platform's multiplayer service knows no player.
    auto factories = XJServiceFactories::platform();
    auto service = factories.multiplayer();
    ASSERT_NE(service, nullptr);
    Answer answer;
    MatchRequest request;
    request.minPlayers = 2;
    request.maxPlayers = 2;
    request.playerGroup = 33;
    service->findAutoMatch(request, answer.callback());
    ASSERT_TRUE(updateUntil([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.match, nullptr);
    EXPECT_EQ(answer.error.message, "No local player");
}

}  // namespace

// The game awards its achievements by id; the machine's game service lists and stores only the ids
// it knows, so the two lists must stay the same.
TEST(PlatformAchievements, TheGameServiceKnowsEveryAchievementTheGameAwardsInItsOrder) {
    const auto& awarded = XJAchievementManager::getAchievementIds();
    EXPECT_EQ(std::vector<std::string>(awarded.begin(), awarded.end()), varko::gamecenter::achievementIDs());
}
