// The facade's sign-in, identity, matchmaking, loopback pairing and invitations, over recording
// game-center and multiplayer services whose answers the test gives. Alerts are read from the
// dialog stack and closed as the player would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/support/XJLocalization.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "game/services/ExternalService.h"
#include "game/services/state/GameState.h"
#include "tests/game/presentation/DialogTestScreen.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/RecordingAnalytics.h"
#include "tests/support/RecordingGameCenter.h"
#include "tests/support/RecordingMultiplayerMatch.h"
#include "tests/support/RecordingMultiplayerService.h"
#include "varko/multiplayer/MultiplayerLoopback.h"

namespace {

using dk::test::RecordingGameCenter;
using dk::test::RecordingMultiplayerService;
using varko::multiplayer::MultiplayerError;
using Error = varko::gamecenter::GameCenterService::Error;
using MatchPtr = ExternalService::MatchPtr;

// A facade of its own per test, made with the given services (null: the platform has none).
class TestFacade : public ExternalService {
public:
    // The factories hand back these exact services, so a null pointer stands for a platform
    // without that service. Each lambda holds its own shared_ptr copy, so the recorders live at
    // least as long as the factories.
    TestFacade(std::shared_ptr<RecordingGameCenter> center, std::shared_ptr<RecordingMultiplayerService> multiplayer) {
        serviceFactories.gameCenter = [center] { return center; };
        serviceFactories.multiplayer = [multiplayer] { return multiplayer; };
    }
};

// This gives null when no dialog is open or when the top dialog is not an XJAlert, so tests assert
// it is non-null before reading titles.
XJAlert* topAlert() { return dynamic_cast<XJAlert*>(XJDialog::getTopDialog()); }

using dialogtest::closeEveryDialog;

// Every answer a caller got.
struct Answers {
    std::vector<bool> values;
    // The callback keeps a raw `this`, so the Answers object must outlive every call the facade
    // makes. Each test keeps it on its own stack until the test ends.
    std::function<void(bool)> callback() {
        return [this](bool value) { values.push_back(value); };
    }
};

// This records each (match, error) pair in the order the facade answers, so a test can count
// answers as well as read them.
struct MatchAnswers {
    std::vector<std::pair<MatchPtr, MultiplayerError>> values;
    ExternalService::MatchCallback callback() {
        return [this](const MatchPtr& match, const MultiplayerError& error) { values.emplace_back(match, error); };
    }
};

// The values go to the facade as given. The test then checks how the facade changes them before
// they reach the multiplayer service.
XJMultiplayerRequest request(int minPlayers, int maxPlayers, int level, bool autoMatch = true) {
    XJMultiplayerRequest r;
    r.minPlayers = minPlayers;
    r.maxPlayers = maxPlayers;
    r.level = level;
    r.autoMatch = autoMatch;
    return r;
}

class FacadeSocial : public ::testing::Test {
protected:
    // Dialogs left by an earlier test are closed so that open counts start at zero. The recording
    // analytics client is installed before any facade exists, so start-up events are caught.
    void SetUp() override {
        closeEveryDialog();
        setAnalyticsClient(analytics);
    }
    // Dialogs are closed before the facade is destroyed, and the analytics client is cleared last.
    // The next test then starts with no dialog, no facade and none of this fixture's recorders.
    void TearDown() override {
        closeEveryDialog();
        facade.reset();
        setAnalyticsClient(nullptr);
    }

    // The facade with both recording services, started; the silent sign-in is logins[0].
    void start(bool withCenter = true, bool withMultiplayer = true) {
        // A false flag makes that factory return null. `initializeSocial` then runs the silent
        // sign-in, which is recorded as `logins[0]`.
        facade = std::make_unique<TestFacade>(withCenter ? center : nullptr, withMultiplayer ? multiplayer : nullptr);
        facade->initializeSocial();
    }
    // This only sets the fields of the recorded local player; no listener is told. Tests that need
    // the authenticated notice call `notifyListeners` themselves.
    void signIn() {
        center->local.playerID = "G:local";
        center->local.alias = "Lucia";
        center->local.isAuthenticated = true;
    }

    // Each test gets fresh recorders; the facade stays null until `start` or the test builds one.
    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics =
        std::make_shared<dk::test::RecordingAnalyticsClient>();
    std::shared_ptr<RecordingGameCenter> center = std::make_shared<RecordingGameCenter>();
    std::shared_ptr<RecordingMultiplayerService> multiplayer = std::make_shared<RecordingMultiplayerService>();
    std::unique_ptr<TestFacade> facade;
};

}  // namespace

TEST_F(FacadeSocial, StartUpConnectsTheServicesAndSignsInSilently) {
    start();
    // The facade must be registered exactly once with each service, and nothing else may be
    // registered.
    EXPECT_EQ(center->listeners, (std::vector<varko::gamecenter::GameCenterServiceListener*>{facade.get()}));
    EXPECT_EQ(multiplayer->listeners, (std::vector<varko::multiplayer::MultiplayerServiceListener*>{facade.get()}));
    ASSERT_EQ(center->logins.size(), 1u) << "the silent sign-in";
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "the game shows nothing";
    // The two loopback services are named Player0 and Player1 by index.
    ASSERT_EQ(facade->loopbackServices.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        auto* loopback = dynamic_cast<varko::multiplayer::MultiplayerLoopback*>(facade->loopbackServices[i].get());
        ASSERT_NE(loopback, nullptr);
        EXPECT_EQ(loopback->getPlayerAlias(), "Player" + std::to_string(i));
    }

    // The silent sign-in failing is logged and shown to nobody.
    center->answerLogin(0, false, Error{5, "offline"});
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"game_center_login_failed error=offline"}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);

    // The facade leaves the services' listener lists when it goes.
    facade.reset();
    // Destroying the facade must remove it from both listener lists, or the services would keep a
    // dangling listener.
    EXPECT_TRUE(center->listeners.empty());
    EXPECT_TRUE(multiplayer->listeners.empty());
}

TEST_F(FacadeSocial, StartUpLoadsTheGameThenMakesTheServices) {
    facade = std::make_unique<TestFacade>(center, multiplayer);
    // The wrapped factories below push onto the analytics client's own call log. This puts the
    // facade's service creation and the analytics set-up into one ordered list.
    auto& calls = analytics->calls;
    facade->serviceFactories.gameCenter = [&] {
        calls.push_back("game center");
        return center;
    };
    // The original loopback factory is copied into the capture before it is replaced; calling the
    // member from inside the new lambda would call the lambda itself. The multiplayer factory is
    // not wrapped, so it leaves no entry in the log.
    facade->serviceFactories.loopback = [&, make = facade->serviceFactories.loopback] {
        calls.push_back("loopback");
        return make();
    };
    // The manager from before `init` is kept so the test can check that `init` makes a new one
    // rather than keeping the old one.
    const auto before = facade->leaderboardManager;
    facade->init();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"createApp", "initRemoteConfig", "fetch", "createApp", "game center",
                                        "loopback", "loopback"}));
    ASSERT_NE(facade->settings, nullptr);
    ASSERT_NE(facade->leaderboardManager, nullptr);
    EXPECT_NE(facade->leaderboardManager, before) << "made anew";
    EXPECT_EQ(center->logins.size(), 1u);
    EXPECT_EQ(facade->multiplayerService, multiplayer);
    EXPECT_EQ(facade->loopbackServices.size(), 2u);
}

TEST_F(FacadeSocial, TheRequestIsRaisedToTwoPlayersInTheLevelsGroup) {
    start();
    signIn();
    const struct {
        int minPlayers, maxPlayers, level;
        bool autoMatch;
        int wantMin, wantMax;
        // In these cases the group follows 32 × level + 1: level 1 gives 33, level 2 gives 65,
        // level 3 gives 97.
        unsigned wantGroup;
    } cases[] = {
        {1, 1, 1, true, 2, 2, 33},
        {3, 2, 2, true, 3, 3, 65},
        {2, 4, 3, false, 2, 4, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minPlayers << "-" << c.maxPlayers << " level " << c.level);
        // The recorder is shared by all cases, so earlier searches are cleared and index 0 is
        // always this case's search.
        multiplayer->searches.clear();
        MatchAnswers answers;
        facade->findMatch(request(c.minPlayers, c.maxPlayers, c.level, c.autoMatch), answers.callback());
        ASSERT_EQ(multiplayer->searches.size(), 1u);
        const auto& search = multiplayer->searches[0];
        EXPECT_EQ(search.automatic, c.autoMatch) << "programmatic, or the matchmaker screen";
        EXPECT_EQ(search.request.minPlayers, c.wantMin);
        EXPECT_EQ(search.request.maxPlayers, c.wantMax);
        EXPECT_EQ(search.request.playerGroup, c.wantGroup);
        EXPECT_TRUE(search.request.playersToInvite.empty());
        EXPECT_EQ(search.request.playerAttributes, 0u);
        EXPECT_TRUE(answers.values.empty()) << "the service answers the caller";
        // Answering the recorded search must reach the caller with the service's error passed
        // through, even when no match is given.
        search.callback(nullptr, MultiplayerError{3, "no players"});
        ASSERT_EQ(answers.values.size(), 1u);
        EXPECT_EQ(answers.values[0].second.message, "no players");
    }
}

TEST_F(FacadeSocial, SignedOutTheSearchWaitsForTheSignInAndRunsOnce) {
    start();
    MatchAnswers answers;
    facade->findMatch(request(2, 2, 2), answers.callback());
    // A signed-out search is held back: it starts a sign-in of its own (logins[1]) and shows the
    // signing-in alert instead of searching. No language table is loaded here, so the alert shows
    // its keys.
    EXPECT_TRUE(multiplayer->searches.empty());
    ASSERT_EQ(center->logins.size(), 2u);
    ASSERT_NE(topAlert(), nullptr) << "the signing-in alert";
    EXPECT_EQ(topAlert()->getTitle(), "ONLINE_LOGGING_IN_TITLE");
    EXPECT_EQ(topAlert()->getButtonTexts(), (std::vector<std::string>{"CANCEL"}));

    // When sign-in succeeds, the stored level-2 request is searched once, with group 65, and the
    // alert closes.
    center->answerLogin(1, true);
    ASSERT_EQ(multiplayer->searches.size(), 1u) << "the kept request, searched once";
    EXPECT_EQ(multiplayer->searches[0].request.playerGroup, 65u);
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "the signing-in alert closes on success";
    EXPECT_EQ(facade->getLoginAlert(), nullptr);
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"game_center_login_success"}));

    // A default error counts as success; the caller still gets exactly one answer.
    multiplayer->searches[0].callback(nullptr, MultiplayerError{});
    EXPECT_EQ(answers.values.size(), 1u);
}

TEST_F(FacadeSocial, AFailedSignInInsideASearchAnswersTheCallerWithAnError) {
    const struct {
        const char* what;
        Error error;
        // A service error shows a one-button error alert, so 0 dismisses it. A cancelled sign-in
        // shows SIGNIN and CANCEL, so 1 is Cancel.
        int button;  // the button the player presses on the error alert
    } cases[] = {
        {"service error", {5, "offline"}, 0},
        {"cancelled sign-in, Cancel", {2, "cancelled"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new facade replaces the one from the previous case. The center is shared across cases,
        // and its logins are cleared at the end of each one.
        start();
        MatchAnswers answers;
        facade->findMatch(request(2, 2, 1), answers.callback());
        // The last login is the one this search started. Index 0 is the silent sign-in, so this is
        // index 1 in each case.
        center->answerLogin(center->logins.size() - 1, false, c.error);
        EXPECT_TRUE(answers.values.empty()) << "answered when the player dismisses the error";
        ASSERT_NE(topAlert(), nullptr);
        topAlert()->pressButton(c.button);
        ASSERT_EQ(answers.values.size(), 1u);
        EXPECT_EQ(answers.values[0].first, nullptr);
        EXPECT_EQ(answers.values[0].second.code, ExternalService::kSignInFailedCode);
        EXPECT_EQ(answers.values[0].second.message, "sign-in failed");
        EXPECT_FALSE(answers.values[0].second.isSuccess());
        EXPECT_TRUE(multiplayer->searches.empty());
        // Leftover alerts and logins are cleared so the next case starts from the same state.
        closeEveryDialog();
        center->logins.clear();
    }
}

TEST_F(FacadeSocial, SignedInTheAnswerIsTrueAtOnceWithoutAnAlert) {
    start();
    signIn();
    Answers answers;
    // When the player is already authenticated, the answer comes before the call returns, and no
    // new sign-in is started.
    facade->loginIntoSocialService(answers.callback(), true);
    EXPECT_EQ(answers.values, (std::vector<bool>{true}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    EXPECT_EQ(center->logins.size(), 1u) << "only the silent sign-in";
}

TEST_F(FacadeSocial, TwoSignInsShareOneAlertAndEachGetsItsAnswer) {
    start();
    Answers first, second;
    facade->loginIntoSocialService(first.callback(), true);
    XJAlert* alert = facade->getLoginAlert();
    ASSERT_NE(alert, nullptr);
    facade->loginIntoSocialService(second.callback(), true);
    EXPECT_EQ(XJDialog::getOpenCount(), 1) << "one alert";
    EXPECT_EQ(facade->getLoginAlert(), alert);
    // Each request starts its own sign-in even though both share one alert. The alert is gone once
    // both requests are answered.
    ASSERT_EQ(center->logins.size(), 3u) << "the silent one and two of their own";

    center->answerLogin(1, true);
    center->answerLogin(2, true);
    EXPECT_EQ(first.values, (std::vector<bool>{true}));
    EXPECT_EQ(second.values, (std::vector<bool>{true}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}

TEST_F(FacadeSocial, TheSigningInAlertIsForgottenWhenThePlayerDismissesIt) {
    start();
    Answers answers;
    facade->loginIntoSocialService(answers.callback(), true);
    ASSERT_NE(topAlert(), nullptr);
    // Cancel only closes the alert, and the facade forgets its pointer to it. The pending sign-in
    // and its caller are left as they were.
    topAlert()->pressButton(0);  // Cancel
    EXPECT_EQ(facade->getLoginAlert(), nullptr);
    EXPECT_TRUE(answers.values.empty()) << "the sign-in itself goes on";

    // The later failure finds no alert to close and shows its own, animated.
    center->answerLogin(1, false, Error{5, "offline"});
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getTitle(), "ERROR");
    EXPECT_EQ(topAlert()->getMessage(), "offline");
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    topAlert()->pressButton(0);
    // The caller is answered false only when the player dismisses the error alert.
    EXPECT_EQ(answers.values, (std::vector<bool>{false}));

    // A new sign-in shows a new alert.
    facade->loginIntoSocialService(answers.callback(), true);
    // Because the old alert was forgotten, the next sign-in opens a new alert instead of reusing a
    // closed one.
    EXPECT_NE(facade->getLoginAlert(), nullptr);
}

TEST_F(FacadeSocial, ACancelledSignInOffersTheServiceWhichTheOpenerRefuses) {
    const struct {
        int button;
        bool opened;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        start();
        Answers answers;
        facade->loginIntoSocialService(answers.callback(), true);
        // Error code 2 is the cancelled sign-in. Before the offer is shown, the signing-in alert
        // is closed, so only one dialog is open.
        center->answerLogin(1, false, Error{2, "cancelled"});
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(XJDialog::getOpenCount(), 1) << "the signing-in alert closed first";
        EXPECT_EQ(topAlert()->getTitle(), "GAME_CENTER_DISABLED_TITLE");
        EXPECT_EQ(topAlert()->getButtonTexts(), (std::vector<std::string>{"SIGNIN", "CANCEL"}));
        EXPECT_TRUE(answers.values.empty());

        // Standard output is captured because the test platform's URL opener only prints that it
        // refused the address. SIGNIN (button 0) must reach the opener; CANCEL must not.
        testing::internal::CaptureStdout();
        topAlert()->pressButton(c.button);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("openURL: refused address") != std::string::npos, c.opened) << out;
        // Either button answers the caller false, and only after the press.
        EXPECT_EQ(answers.values, (std::vector<bool>{false}));
        center->logins.clear();
    }
}

TEST_F(FacadeSocial, AFailureWithoutTheDialogIsOnlyLogged) {
    start();
    Answers answers;
    // With the dialog turned off, a failed sign-in is logged and nothing is shown. The caller gets
    // no answer at all, not even false.
    facade->loginIntoSocialService(answers.callback(), false);
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    center->answerLogin(1, false, Error{2, "cancelled"});
    EXPECT_EQ(analytics->events, (std::vector<std::string>{"game_center_login_failed error=cancelled"}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    EXPECT_TRUE(answers.values.empty());
}

TEST_F(FacadeSocial, TheIdentityComesFromTheAuthenticatedPlayer) {
    // The English texts, as the game loads them.
    std::ifstream file(dk::test::testSourceDir() + "/../assets/lang/en.json");
    const std::string english((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(english));
    // The destructor puts back an empty table when the test ends, even if an ASSERT returns early,
    // so later tests see the keys again.
    struct EmptyTableAfter {
        ~EmptyTableAfter() { XJLocalization::getInstance()->loadText("{}"); }
    } restore;

    start();
    EXPECT_FALSE(facade->isLoggedIn());
    EXPECT_EQ(facade->getPlayerId(), "");
    EXPECT_EQ(facade->getPlayerAlias(), "GUEST");
    signIn();
    EXPECT_TRUE(facade->isLoggedIn());
    EXPECT_EQ(facade->getPlayerAlias(), "Lucia");
    center->local.alias.clear();
    // An empty alias falls back to the guest's name, while the id from the player is still
    // returned.
    EXPECT_EQ(facade->getPlayerAlias(), "GUEST");
    EXPECT_EQ(facade->getPlayerId(), "G:local") << "the id is kept";
}

TEST_F(FacadeSocial, WithoutAGameServiceNobodySignsIn) {
    // Without a game-center service, nobody can be logged in, and a sign-in answers false before
    // the call returns. No signing-in alert is left open.
    start(false, true);
    EXPECT_FALSE(facade->isLoggedIn());
    EXPECT_EQ(facade->getPlayerId(), "");
    EXPECT_EQ(facade->getPlayerAlias(), "GUEST");
    Answers answers;
    facade->loginIntoSocialService(answers.callback(), true);
    EXPECT_EQ(answers.values, (std::vector<bool>{false}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "no signing-in alert is left behind";
    EXPECT_EQ(facade->getLoginAlert(), nullptr);
}

TEST_F(FacadeSocial, WithoutAMultiplayerServiceASearchAnswersNothingAtOnce) {
    start(true, false);
    MatchAnswers answers;
    facade->findMatch(request(2, 2, 1), answers.callback());
    // With no multiplayer service, a search answers at once with no match and a success error. It
    // does not start a sign-in.
    ASSERT_EQ(answers.values.size(), 1u);
    EXPECT_EQ(answers.values[0].first, nullptr);
    EXPECT_TRUE(answers.values[0].second.isSuccess());
    EXPECT_EQ(XJDialog::getOpenCount(), 0) << "no sign-in either";
    // Both calls are made without a service to show they still return normally.
    facade->cancelAutoMatch();
    facade->finishAutoMatch();
}

TEST_F(FacadeSocial, CancelAndFinishReachTheMultiplayerService) {
    start();
    facade->cancelAutoMatch();
    facade->finishAutoMatch();
    facade->finishAutoMatch();
    // Every call is forwarded, even repeated ones; the facade does not deduplicate finishes.
    EXPECT_EQ(multiplayer->cancels, 1);
    EXPECT_EQ(multiplayer->finishes, 2);
}

TEST_F(FacadeSocial, TheFirstAuthenticatedNoticeAsksForAchievementsAndPhotoOnce) {
    start();
    // A notice that arrives while the player is not authenticated requests nothing.
    center->notifyListeners();
    EXPECT_TRUE(center->achievementRequests.empty()) << "nobody authenticated yet";
    EXPECT_TRUE(center->imageRequests.empty());

    signIn();
    center->local.alias = "Noor";
    center->notifyListeners();
    ASSERT_EQ(center->achievementRequests.size(), 1u);
    ASSERT_EQ(center->imageRequests.size(), 1u);
    // An empty player id asks for the local player's photo, which is saved to the game state's
    // avatar path.
    EXPECT_EQ(center->imageRequests[0].playerID, "") << "the local player";
    EXPECT_EQ(center->imageRequests[0].path, GameState::getAvatarPath());

    // Loading the achievements failed: the next notice asks again; the photo only once.
    center->achievementRequests[0]({}, Error{7, "offline"});
    center->notifyListeners();
    EXPECT_EQ(center->achievementRequests.size(), 2u);
    center->achievementRequests[1]({}, Error{});
    center->notifyListeners();
    EXPECT_EQ(center->achievementRequests.size(), 2u);
    EXPECT_EQ(center->imageRequests.size(), 1u);

    // No photo on disk: the name is still the player's.
    center->imageRequests[0].callback(Error{0, "Unkown error"});
    // The player name comes from the alias at the time of the notice, even though the photo
    // download failed.
    EXPECT_EQ(GameState::getInstance()->getPlayerName(), "Noor");
}

TEST_F(FacadeSocial, InvitationsReachTheMenusAndErrorsAreShown) {
    start();
    int received = 0;
    std::vector<MatchPtr> accepted;
    // A notice that arrives before a callback is installed is dropped; only the second one is
    // counted.
    facade->onInvitationReceived(multiplayer.get());
    facade->invitationReceivedCallback = [&] { ++received; };
    facade->onInvitationReceived(multiplayer.get());
    EXPECT_EQ(received, 1);

    const MatchPtr match = std::make_shared<dk::test::RecordingMultiplayerMatch>();
    facade->onInvitationLoaded(multiplayer.get(), match, MultiplayerError{});  // nobody listens yet
    facade->invitationCallback = [&](const MatchPtr& m) { accepted.push_back(m); };
    // A null match with no error means the player closed the screen, so the menus are not called.
    facade->onInvitationLoaded(multiplayer.get(), nullptr, MultiplayerError{});
    EXPECT_TRUE(accepted.empty()) << "the player closed the screen";
    facade->onInvitationLoaded(multiplayer.get(), match, MultiplayerError{});
    EXPECT_EQ(accepted, (std::vector<MatchPtr>{match}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);

    // An error opens an ERROR alert with the service's message instead of reaching the menus.
    facade->onInvitationLoaded(multiplayer.get(), nullptr, MultiplayerError{4, "gone"});
    ASSERT_NE(topAlert(), nullptr);
    EXPECT_EQ(topAlert()->getTitle(), "ERROR");
    EXPECT_EQ(topAlert()->getMessage(), "gone");
    EXPECT_EQ(accepted.size(), 1u) << "the menus are not told";
}

TEST_F(FacadeSocial, TheLoopbackPairsTwoMatchesServiceZerosFirst) {
    facade = std::make_unique<TestFacade>(nullptr, nullptr);
    // Both services are null, so only the loopback services from the default factory exist here.
    facade->initializeSocial();
    std::vector<MatchPtr> got;
    int calls = 0;
    facade->findLoopbackMatch([&](const MatchPtr& first, const MatchPtr& second) {
        ++calls;
        got = {first, second};
    });
    // Pairing finishes on scheduler ticks. The loop runs at most 50 steps of 0.01 s and stops as
    // soon as the callback has run.
    for (int i = 0; i < 50 && calls == 0; ++i) dk::Director::getInstance()->getScheduler()->update(0.01f);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got[0], nullptr);
    ASSERT_NE(got[1], nullptr);
    EXPECT_NE(got[0], got[1]);
    // The first argument is always service 0's match and the second is service 1's, matching the
    // aliases Player0 and Player1.
    EXPECT_EQ(got[0], facade->loopbackServices[0]->getCurrentMatch());
    EXPECT_EQ(got[1], facade->loopbackServices[1]->getCurrentMatch());
    EXPECT_EQ(got[0]->getLocalPlayer().playerAlias, "Player0");
    EXPECT_EQ(got[1]->getLocalPlayer().playerAlias, "Player1");
}

TEST_F(FacadeSocial, BeforeStartUpTheLoopbackAnswersNoMatches) {
    facade = std::make_unique<TestFacade>(nullptr, nullptr);
    int calls = 0;
    // Without `initializeSocial` there are no loopback services, so the callback gets two nulls
    // before the call returns.
    facade->findLoopbackMatch([&](const MatchPtr& first, const MatchPtr& second) {
        ++calls;
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(second, nullptr);
    });
    EXPECT_EQ(calls, 1);
}
