// The facade's half that reports to the game service and answers the ad callers: score and
// achievement reports, the service's screens behind the sign-in, scores loaded from the machine's
// own game service, the ad entry points that answer at once or hand the request to an ad provider,
// and the dormant interstitial path driven by a fake ad as an ad network would drive it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SimpleAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/world/XJGameContext.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ExternalService.h"
#include "game/services/XJPolicyController.h"
#include "game/services/state/XJSettings.h"
#include "tests/game/app/AppTestSupport.h"
#include "tests/support/RecordingAdProvider.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/RecordingAudioPlayer.h"
#include "tests/support/ScriptedGameCenter.h"
#include "varko/ads/AdInterstitial.h"
#include "varko/gamecenter/linux/LinuxGameCenterService.h"
#include "varko/utils/Dispatch.h"

namespace {

using dk::test::ScriptedGameCenter;
using Error = varko::gamecenter::GameCenterService::Error;
using ScoreInfo = XJLeaderboardManager::ScoreInfo;
using Entries = std::vector<ScoreInfo>;

// Each call advances the engine's scheduler by dt seconds. The ad tests step by 0.1 s to move
// across the half-second check in known amounts: four steps make 0.4 s and seven make 0.7 s.
void update(float dt = 0.01f) { dk::Director::getInstance()->getScheduler()->update(dt); }

// Enough updates for every main-queue answer posted so far to have arrived.
void settle() {
    // The empty task goes onto the main queue after every answer posted before it. The four
    // updates that follow give those answers frames in which to run before the test reads them.
    varko::runOnMainQueue([] {}, 0);
    for (int i = 0; i < 4; ++i) update();
}

// A facade of its own, with the game service the test gives.
class TestFacade : public ExternalService {
public:
    // Swapping the factories means initializeSocial builds its game service from the given
    // instance instead of making its own. FacadeInterstitials passes nullptr here, because it
    // drives only ads. Multiplayer always gets nothing.
    explicit TestFacade(std::shared_ptr<varko::gamecenter::GameCenterService> center) {
        serviceFactories.gameCenter = [center] { return center; };
        serviceFactories.multiplayer = [] { return nullptr; };
    }
};

// Every answer is recorded in the order it arrives. The callback captures this, so an Answers must
// outlive any callback handed out; each test keeps one on its stack for its whole run.
struct Answers {
    std::vector<bool> values;
    std::function<void(bool)> callback() {
        return [this](bool value) { values.push_back(value); };
    }
};

// The two vectors grow together, so index i of lists and of failures both come from the i-th
// answer.
struct ScoreAnswers {
    std::vector<Entries> lists;
    std::vector<bool> failures;
    ExternalService::ScoresCallback callback() {
        return [this](Entries list, bool failed) {
            lists.push_back(std::move(list));
            failures.push_back(failed);
        };
    }
};

// An ad as an ad network's wrapper would drive it: ready or not as the test says, recording what
// the facade asks of it.
class FakeAd : public varko::ads::AdInterstitial {
public:
    // Only show and load are overridden here, and they only record the call. Readiness comes from
    // the public field, so a test can flip it between calls. The notify methods the tests call are
    // inherited from the base, and they reach whatever listener was set on it.
    FakeAd() : AdInterstitial(nullptr) {}
    void show() override { calls.push_back("show"); }
    void load() override { calls.push_back("load"); }
    bool isReady() override { return ready; }
    bool ready = true;
    std::vector<std::string> calls;
};

// Each test gets a fresh scripted centre and a fresh facade. initializeSocial runs before the test
// body, so reports and screens meet a player who is already signed in, unless a test changes that.
class FacadeReports : public ::testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<ScriptedGameCenter>();
        facade = std::make_unique<TestFacade>(center);
        facade->initializeSocial();
    }
    std::shared_ptr<ScriptedGameCenter> center;
    std::unique_ptr<TestFacade> facade;
};

}  // namespace

TEST_F(FacadeReports, AScoreGoesToTheServiceAndItsAnswerReachesTheCaller) {
    Answers answers;
    // 5000000000 is more than twice the int32 maximum of 2147483647, so an equal value in the sent
    // report shows that nothing narrowed it on the way.
    facade->submitScore("grp.xj_jupiter_ldb", 5000000000LL, answers.callback());
    ASSERT_EQ(center->reportedScores.size(), 1u);
    const varko::gamecenter::Score& sent = center->reportedScores[0];
    EXPECT_EQ(sent.leaderboardIdentifier, "grp.xj_jupiter_ldb");
    EXPECT_EQ(sent.value, 5000000000LL) << "the report keeps all 64 bits";
    EXPECT_TRUE(sent.playerID.empty());
    EXPECT_EQ(sent.rank, 0);

    // Any error, code 0 with a message included, is a refusal.
    for (const Error& error : {Error{5, "offline"}, Error{0, "odd"}}) {
        // Once reportError is set, every later report fails. The first report went out before any
        // error was set, so the answers come out as true, false, false.
        center->reportError = error;
        facade->submitScore("grp.xj_jupiter_ldb", 10, answers.callback());
    }
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false, false}));
    // A null callback is accepted and the report is still sent, which is why four reports are
    // counted after three answered calls.
    facade->submitScore("grp.xj_jupiter_ldb", 10, nullptr);
    EXPECT_EQ(center->reportedScores.size(), 4u);
}

TEST_F(FacadeReports, AnAchievementIsReportedComplete) {
    Answers answers;
    facade->submitAchievement("grp.xjwin5", answers.callback());
    ASSERT_EQ(center->reportedAchievements.size(), 1u);
    ASSERT_EQ(center->reportedAchievements[0].size(), 1u);
    const varko::gamecenter::Achievement& sent = center->reportedAchievements[0][0];
    EXPECT_EQ(sent.identifier, "grp.xjwin5");
    // An achievement is always sent at 100 percent, with a zero last-reported date.
    EXPECT_EQ(sent.percentComplete, 100.0);
    EXPECT_EQ(sent.lastReportedDate, 0.0);
    center->reportError = Error{9, "nope"};
    facade->submitAchievement("grp.xjwin5", answers.callback());
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false}));
}

TEST_F(FacadeReports, ScoresAndRanksBeyondThirtyTwoBitsAreHeldAtTheLimits) {
    // Both values and ranks fall outside int32. Traced through the expected list: 3000000000 is
    // held at 2147483647, rank 1 comes back as 0, -5000000000 is held at the int32 minimum, and
    // rank 5000000000 comes back as 2147483647.
    center->scores = {ScriptedGameCenter::score("G:big", 3000000000LL, 1),
                      ScriptedGameCenter::score("G:low", -5000000000LL, 5000000000LL)};
    center->names = {{"G:big", "Big"}, {"G:low", "Low"}};
    ScoreAnswers answers;
    facade->loadScores("grp.xj_classic_ldb", {}, answers.callback());
    // The scripted centre holds its answers until answerAll, so no list reaches the callback
    // before this line.
    center->answerAll();
    ASSERT_EQ(answers.lists.size(), 1u);
    EXPECT_EQ(answers.lists[0],
              (Entries{{"G:big", "Big", 2147483647, 0},
                       {"G:low", "Low", std::numeric_limits<std::int32_t>::min(), 2147483647}}));
}

TEST_F(FacadeReports, TheScreensOpenOnlyOnceSignedIn) {
    // The centre is signed in from SetUp, so each screen opens once. The leaderboard entry ends in
    // an empty name after its colon.
    facade->showAchievements();
    facade->showLeaderboard();
    EXPECT_EQ(center->screens, (std::vector<std::string>{"achievements", "leaderboards:"}))
        << "no leaderboard is chosen";

    // A sign-in that leaves the player signed out opens nothing.
    center->local.isAuthenticated = false;
    // With the local player now unauthenticated, each call goes through a sign-in that leaves them
    // signed out, so neither screen opens.
    facade->showAchievements();
    facade->showLeaderboard();
    // The loop after this check closes every dialog the failed sign-ins left open, so none of them
    // reaches the next test.
    EXPECT_EQ(center->screens.size(), 2u);
    while (XJDialog* dialog = XJDialog::getTopDialog()) dialog->close(false, -1);
}

TEST_F(FacadeReports, AdsAnswerBeforeTheCallReturns) {
    Answers answers;
    // With no ad provider set, both interstitial calls answer false and the rewarded video called
    // with true answers true. Each answer arrives before its call returns.
    facade->tryShowInterstitial(nullptr, answers.callback());
    facade->tryShowStandardInterstitial(nullptr, answers.callback());
    facade->showRewardedVideo(true, answers.callback());
    EXPECT_EQ(answers.values, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(facade->isRewardedVideoReady());
    // Null callbacks on the same entry points are accepted.
    facade->tryShowInterstitial(nullptr, nullptr);
    facade->showRewardedVideo(false, nullptr);

    // A ready rewarded video would be answered by the ad, never by the facade.
    auto video = std::make_shared<FakeAd>();
    // Once a rewarded video is set, readiness simply follows that ad's isReady, as the flip two
    // lines below shows.
    facade->rewardedVideo = video;
    EXPECT_TRUE(facade->isRewardedVideoReady());
    video->ready = false;
    EXPECT_FALSE(facade->isRewardedVideoReady());
}

TEST_F(FacadeReports, AnAdProviderDecidesEveryInterstitialRequestOfItsKind) {
    auto provider = std::make_shared<dk::test::RecordingAdProvider>();
    // Holding the provider's answers lets the test answer the two requests in reverse order.
    provider->answerAtOnce = false;
    facade->adService = provider;
    const auto context = std::make_shared<XJGameContext>();
    Answers answers;
    facade->tryShowInterstitial(context, answers.callback());
    facade->tryShowStandardInterstitial(nullptr, answers.callback());
    EXPECT_TRUE(answers.values.empty()) << "the provider answers, not the facade";
    ASSERT_EQ(provider->requests.size(), 2u);
    EXPECT_EQ(provider->requests[0].kind, AdProvider::Interstitial::general);
    EXPECT_EQ(provider->requests[0].context, context);
    EXPECT_EQ(provider->requests[1].kind, AdProvider::Interstitial::standard);
    EXPECT_EQ(provider->requests[1].context, nullptr);
    // The second request is answered first, and the values come out as true then false. Each
    // callback therefore reaches its own caller in the order it is answered, not the order it was
    // asked.
    provider->requests[1].callback(true);
    provider->requests[0].callback(false);
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false}));
}

namespace {

// The facade over a music-playing sound manager, a recording player and analytics, with one fake
// video interstitial reporting to it.
class FacadeInterstitials : public apptest::StoreFixture {
protected:
    void SetUp() override {
        apptest::StoreFixture::SetUp();
        auto owned = std::make_unique<dk::test::RecordingAudioPlayer>();
        player = owned.get();
        // The engine plays through the recording player, and every resource name it is given is
        // resolved under /res/.
        audio = std::make_unique<dkaudio::SimpleAudioEngine>(std::move(owned),
                                                             [](const std::string& n) { return "/res/" + n; });
        audio->preloadBackgroundMusic("menu.mp3");
        sound = std::make_unique<XJSoundManager>(audio.get(), [] { return 0.5; });
        facade = std::make_unique<TestFacade>(nullptr);
        facade->audioEngine = audio.get();
        // Music is switched on here, so a shown ad has music to pause.
        // WithTheMusicOffTheAudioIsLeftAlone turns it back off.
        facade->settings = std::make_shared<XJSettings>(sound.get());
        facade->settings->setMusic(true);
        facade->videoInterstitial = ad;
        facade->videoInterstitialPolicy = policy;
        // The facade listens to the ad, so the ad's notify calls drive the facade's handlers
        // directly.
        ad->setListener(facade.get());
        setAnalyticsClient(analytics);
        settle();
        // Calls made while the fixture was being built are cleared, so the player's record starts
        // with what the ads cause.
        player->calls.clear();
        // Drawing is started here so isInvalid begins false and a shown ad's stop can be seen.
        dk::Director::getInstance()->startAnimation();
    }
    void TearDown() override {
        setAnalyticsClient(nullptr);
        // A test can end with an ad still up and drawing stopped, so drawing is restarted before
        // the next fixture.
        dk::Director::getInstance()->startAnimation();
        apptest::StoreFixture::TearDown();
    }

    dk::test::RecordingAudioPlayer* player = nullptr;
    std::unique_ptr<dkaudio::SimpleAudioEngine> audio;
    std::unique_ptr<XJSoundManager> sound;
    std::unique_ptr<TestFacade> facade;
    std::shared_ptr<FakeAd> ad = std::make_shared<FakeAd>();
    std::shared_ptr<XJPolicyController> policy =
        std::make_shared<XJPolicyController>("video_test", 5, true, false, 0.0f);
    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
};

}  // namespace

TEST_F(FacadeInterstitials, AShownAdSilencesTheGameAndItsHidingAnswersTheCaller) {
    Answers answers;
    // Two events leave the policy's count non-zero, so its return to 0 when the ad is hidden can
    // be seen.
    policy->countEvent();
    policy->countEvent();
    facade->showInterstitial(ad, answers.callback());
    EXPECT_EQ(ad->calls, (std::vector<std::string>{"show"}));
    EXPECT_TRUE(answers.values.empty()) << "kept until the ad is hidden";

    // Showing the ad pauses the music, stops the effects, stops drawing and records one analytics
    // event, all before the ad's answer is given.
    ad->notifyShown();
    EXPECT_TRUE(facade->interstitialShown);
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"pauseMusic", "stopAllEffects"}));
    EXPECT_TRUE(dk::Director::getInstance()->isInvalid()) << "drawing stopped under the ad";
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"interstitial_shown interstitial_type=video"}));

    // Past the 500 ms check: the shown ad is still owed its answer.
    for (int i = 0; i < 8; ++i) update(0.1f);
    // Eight steps of 0.1 s make 0.8 s, past the half-second check. Because the ad was shown, it is
    // not answered false.
    EXPECT_TRUE(answers.values.empty());

    // Hiding the ad gives the single answer, clears the pending callback, restarts drawing and
    // resumes the music. It also resets the policy and asks the ad to load the next one.
    ad->notifyHidden();
    EXPECT_EQ(answers.values, (std::vector<bool>{true}));
    EXPECT_FALSE(facade->pendingInterstitialCallback);
    EXPECT_FALSE(dk::Director::getInstance()->isInvalid());
    EXPECT_EQ(player->ops(), (std::vector<std::string>{"pauseMusic", "stopAllEffects", "resumeMusic"}));
    EXPECT_EQ(policy->count, 0) << "the pacing starts over";
    EXPECT_EQ(ad->calls, (std::vector<std::string>{"show", "load"})) << "the next ad is fetched";

    // A second hiding owes nobody anything.
    ad->notifyHidden();
    EXPECT_EQ(answers.values.size(), 1u);
}

TEST_F(FacadeInterstitials, WithTheMusicOffTheAudioIsLeftAlone) {
    // Turning the music off can itself call the player, so the calls are cleared right after it.
    // Only the ad's effects are then counted.
    facade->settings->setMusic(false);
    player->calls.clear();
    auto standard = std::make_shared<FakeAd>();
    standard->setListener(facade.get());
    // Setting the standard slot is what makes the shown event carry interstitial_type=standard.
    facade->standardInterstitial = standard;
    standard->notifyShown();
    standard->notifyHidden();
    EXPECT_TRUE(player->callsOf("pauseMusic").empty());
    EXPECT_TRUE(player->callsOf("resumeMusic").empty());
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"interstitial_shown interstitial_type=standard"}));
}

TEST_F(FacadeInterstitials, AnAdThatNeverComesUpIsAnsweredFalseAfterHalfASecond) {
    Answers answers;
    facade->showInterstitial(ad, answers.callback());
    // After 0.4 s there is no answer yet. Three more steps bring the total to 0.7 s, past the half
    // second, and the caller is answered false.
    for (int i = 0; i < 4; ++i) update(0.1f);
    EXPECT_TRUE(answers.values.empty()) << "0.4 s";
    for (int i = 0; i < 3; ++i) update(0.1f);
    EXPECT_EQ(answers.values, (std::vector<bool>{false}));
    EXPECT_FALSE(facade->pendingInterstitialCallback);
    // Coming up late, it answers nobody a second time.
    ad->notifyShown();
    // The callback was already used up by the timeout, so this late show and hide reach no caller.
    ad->notifyHidden();
    EXPECT_EQ(answers.values.size(), 1u);
}

TEST_F(FacadeInterstitials, AnEarlierCallsCheckLeavesALaterCallerWaiting) {
    Answers first, second;
    facade->showInterstitial(ad, first.callback());
    for (int i = 0; i < 4; ++i) update(0.1f);
    // The second call comes at 0.4 s and replaces the first callback. Two more steps bring the
    // total to 0.6 s. That is past the first call's half second but not past the second's, so
    // nothing is answered false.
    facade->showInterstitial(ad, second.callback());
    for (int i = 0; i < 2; ++i) update(0.1f);
    EXPECT_TRUE(second.values.empty()) << "the first call's half second is not the second's";
    ad->notifyShown();
    for (int i = 0; i < 6; ++i) update(0.1f);
    // The hide answers only the second caller, true. The first caller's callback was replaced and
    // is never answered.
    ad->notifyHidden();
    EXPECT_TRUE(first.values.empty()) << "replaced";
    EXPECT_EQ(second.values, (std::vector<bool>{true}));
}

TEST_F(FacadeInterstitials, AnAdNotReadyIsLoadedAndNoAdIsRefused) {
    Answers answers;
    ad->ready = false;
    // An ad that is not ready gets a load request and is answered false at once. A null ad is
    // answered false too.
    facade->showInterstitial(ad, answers.callback());
    EXPECT_EQ(ad->calls, (std::vector<std::string>{"load"}));
    facade->showInterstitial(nullptr, answers.callback());
    EXPECT_EQ(answers.values, (std::vector<bool>{false, false}));
    facade->showInterstitial(nullptr, nullptr);
    // An ad of another caller hidden later answers neither of them again.
    ad->notifyShown();
    ad->notifyHidden();
    EXPECT_EQ(answers.values.size(), 2u);
}

TEST_F(FacadeInterstitials, ARewardReachesItsKeptCallbackOnce) {
    struct Case {
        const char* what;
        std::int64_t amount;
        varko::ads::AdError error;
        int expected;
    };
    // Amounts of 1 and 5 both deliver 3, and a zero amount or an error delivers 0. Each case
    // notifies twice but gets one reward, so the kept callback is used up after its first call.
    const Case cases[] = {
        {"watched, one", 1, {}, 3},
        {"watched, five", 5, {}, 3},
        {"watched, none named", 0, {}, 0},
        {"not completed", 1, {400, "The user did not complete the rewarded video"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> rewards;
        // The callback is set fresh for each case, because the previous case used its own up.
        facade->pendingRewardCallback = [&](int amount) { rewards.push_back(amount); };
        varko::ads::AdReward reward;
        reward.amount = c.amount;
        ad->notifyRewardCompleted(reward, c.error);
        ad->notifyRewardCompleted(reward, c.error);
        EXPECT_EQ(rewards, (std::vector<int>{c.expected}));
    }
    // Eight is also the number of notifications made: four cases, each notified twice.
    EXPECT_EQ(analytics->events.size(), 8u);
    EXPECT_EQ(analytics->events[0], "rewarded_completed");
}

namespace {

// The facade over this machine's own game service, on a fresh store.
class FacadeOverLocalService : public apptest::StoreFixture {
protected:
    void SetUp() override {
        apptest::StoreFixture::SetUp();
        settle();
        // The service reads its clock through now, so moving now moves the service's day without
        // waiting.
        service = varko::gamecenter::LinuxGameCenterService::create([this] { return now; });
        facade = std::make_unique<TestFacade>(service);
        facade->initializeSocial();
        settle();
    }

    // Another player's best score today in a leaderboard, as if played on this machine before.
    void addOther(const std::string& id, std::int64_t value, std::string& json) {
        // Entries after the first get a comma, and each is dated a minute before now, so it counts
        // as today.
        if (!json.empty()) json += ",";
        json += R"({"playerID":")" + id + R"(","alias":"P)" + id + R"(","value":)" + std::to_string(value) +
            R"(,"date":)" + std::to_string(now - 60.0) + "}";
    }

    // A fixed clock value in seconds, read by the service each time it asks for the time.
    double now = 1718179200.0;
    std::shared_ptr<varko::gamecenter::LinuxGameCenterService> service;
    std::unique_ptr<TestFacade> facade;
};

}  // namespace

TEST_F(FacadeOverLocalService, TheLocalPlayerOutsideTheTopTenIsAppendedOnceAndNeverTwice) {
    ASSERT_TRUE(facade->isLoggedIn()) << "signed in at start-up, silently";
    const std::string local = facade->getPlayerId();
    ASSERT_EQ(local.size(), 32u);

    std::string json;
    for (int i = 0; i < 12; ++i) addOther("p" + std::to_string(i), 1000 + 100 * i, json);
    // The scores are written straight into the store under the service's key, as if they had been
    // played earlier on this machine.
    store()->setStringForKey(varko::gamecenter::LinuxGameCenterService::kScoresKey,
                             R"({"grp.xj_street_ldb":[)" + json + "]}");
    Answers reported;
    // Twelve others score from 1000 up to 2100, so 900 is below all of them. The local player is
    // then 13th, at zero-based rank 12, and outside the ten listed.
    facade->submitScore("grp.xj_street_ldb", 900, reported.callback());
    settle();
    ASSERT_EQ(reported.values, (std::vector<bool>{true}));

    ScoreAnswers answers;
    facade->loadScores("grp.xj_street_ldb", {}, answers.callback());
    settle();
    ASSERT_EQ(answers.lists.size(), 1u);
    ASSERT_FALSE(answers.failures[0]);
    const Entries& list = answers.lists[0];
    ASSERT_EQ(list.size(), 11u) << "ten ranks and the local player";
    EXPECT_EQ(list[0], (ScoreInfo{"p11", "Pp11", 2100, 0}));
    EXPECT_EQ(list[9], (ScoreInfo{"p2", "Pp2", 1200, 9}));
    // p11 at 2100 is first and p2 at 1200 is tenth, and the local player is appended after them as
    // the 11th entry.
    EXPECT_EQ(list[10], (ScoreInfo{local, facade->getPlayerAlias(), 900, 12})) << "13th of today";

    // Climbing into the ten, he is listed where he ranks and not again at the end.
    facade->submitScore("grp.xj_street_ldb", 5000, reported.callback());
    // At 5000 the local player is first, so the list holds only the ten ranks, with no extra entry
    // at the end.
    settle();
    facade->loadScores("grp.xj_street_ldb", {}, answers.callback());
    settle();
    ASSERT_EQ(answers.lists.size(), 2u);
    ASSERT_EQ(answers.lists[1].size(), 10u);
    EXPECT_EQ(answers.lists[1][0], (ScoreInfo{local, facade->getPlayerAlias(), 5000, 0}));

    // Yesterday's scores are not today's.
    now += 2 * 86400.0;
    // Two days on, the entries dated a minute before the old now are no longer today. The answer
    // is an empty list, not a failure.
    facade->loadScores("grp.xj_street_ldb", {}, answers.callback());
    settle();
    ASSERT_EQ(answers.lists.size(), 3u);
    EXPECT_TRUE(answers.lists[2].empty());
    EXPECT_FALSE(answers.failures[2]);
}

TEST_F(FacadeOverLocalService, AchievementsAndScoresAreKeptByTheService) {
    Answers answers;
    facade->submitAchievement("grp.xj10games", answers.callback());
    settle();
    EXPECT_EQ(answers.values, (std::vector<bool>{true}));
    std::vector<varko::gamecenter::Achievement> reached;
    // The achievement is read back from the service itself, not through the facade, to show the
    // service kept it.
    service->loadAchievements(
        [&](const std::vector<varko::gamecenter::Achievement>& list, const Error&) { reached = list; });
    settle();
    ASSERT_EQ(reached.size(), 1u);
    EXPECT_EQ(reached[0].identifier, "grp.xj10games");
    EXPECT_EQ(reached[0].percentComplete, 100.0);

    // Without a screen presenter the service's screens close at once: nothing is left waiting.
    facade->showAchievements();
    facade->showLeaderboard();
    settle();
    // Both screens closed at once, so no dialog is left open.
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}
