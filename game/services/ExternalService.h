#pragma once
// The game's one door to the platform's services: start-up, sign-in, the local player's identity,
// matchmaking, the loopback pairing for the substitute opponent and invitations, the game service's
// screens, score and achievement reports, the leaderboard scores of the live ranking, and the ad
// entry points. No ad provider or ad object is ever made, so interstitials are never shown and a
// rewarded video is granted at once; the ad listener operations act only when an ad reports to the
// facade. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/dialogs/XJAlert.h"
#include "game/match/model/XJMultiplayerRequest.h"
#include "game/match/support/XJMatchServices.h"
#include "game/services/AdProvider.h"
#include "game/services/XJLeaderboardManager.h"
#include "game/services/XJServiceFactories.h"
#include "game/services/XJWeakNodeRef.h"
#include "varko/ads/AdBannerListener.h"
#include "varko/ads/AdInterstitialListener.h"
#include "varko/gamecenter/GameCenterServiceListener.h"
#include "varko/multiplayer/MultiplayerService.h"
#include "varko/multiplayer/MultiplayerServiceListener.h"
#include "varko/multiplayer/MultiplayerServiceLoopback.h"

class XJAchievementManager;
class XJGameContext;
class XJPolicyController;
class XJSettings;

namespace dkaudio {
class SimpleAudioEngine;
}
namespace varko::ads {
class AdInterstitial;
}

class ExternalService : public varko::gamecenter::GameCenterServiceListener,
                        public varko::multiplayer::MultiplayerServiceListener,
                        public varko::ads::AdInterstitialListener,
                        public varko::ads::AdBannerListener,
                        public XJMatchServices {
public:
    using ScoresCallback = std::function<void(std::vector<XJLeaderboardManager::ScoreInfo>, bool failed)>;
    using MatchPtr = std::shared_ptr<varko::multiplayer::MultiplayerMatch>;
    using MatchCallback = varko::multiplayer::MultiplayerService::MatchCallback;
    using LoopbackCallback = std::function<void(const MatchPtr& first, const MatchPtr& second)>;

    // The error a matchmaking caller gets when the sign-in before the search fails.
    static constexpr std::int64_t kSignInFailedCode = 1;
    static constexpr char kSignInFailedMessage[] = "sign-in failed";

    // The one instance, built on the first call and never destroyed.
    static ExternalService* getInstance();

    ExternalService(const ExternalService&) = delete;
    ExternalService& operator=(const ExternalService&) = delete;

    // Once, at launch: font sizes, game state, analytics and remote configuration, settings,
    // leaderboards, then the services.
    void init();
    // Makes the services with the factories: the game service (and the silent sign-in), the
    // platform's multiplayer service and the two loopback services.
    void initializeSocial();

    // Answers true at once when signed in. Otherwise signs in, showing the "signing in" alert while
    // it runs when showDialog is set, and answers with the outcome; a failure with showDialog is
    // shown to the player and answered when the player dismisses it; without showDialog a failure
    // is only logged and never answered.
    void loginIntoSocialService(const std::function<void(bool)>& callback, bool showDialog);

    // A game-center service exists and its local player is authenticated.
    bool isLoggedIn() const override;
    // The authenticated local player's id on the game service; empty while nobody is signed in.
    std::string getPlayerId() const override;
    // The authenticated local player's alias; when that is empty or nobody is signed in, the
    // localised "Guest" in upper case.
    std::string getPlayerAlias() const;

    // Online matchmaking for at least two players in the level's player group; signs in first when
    // needed. Without a multiplayer service the callback gets a null match and no error at once; a
    // failed sign-in answers a null match and kSignInFailedCode.
    void findMatch(const XJMultiplayerRequest& request, const MatchCallback& callback);
    // Pairs the two loopback services; the callback gets loopback service 0's match first.
    void findLoopbackMatch(const LoopbackCallback& callback);
    void cancelAutoMatch();
    void finishAutoMatch();

    // Signs in with the dialog, then opens the game service's achievements screen; a failed
    // sign-in opens nothing.
    void showAchievements();
    // The same with the leaderboards screen, no leaderboard chosen.
    void showLeaderboard();
    // Reports a score to a leaderboard; `callback`, when set, learns whether the service took it.
    // Signed out: false at once, and the service is not asked.
    void submitScore(const std::string& leaderboardId, std::int64_t score, const std::function<void(bool)>& callback);
    // Reports the achievement as complete (100 %); answered like submitScore.
    void submitAchievement(const std::string& achievementId, const std::function<void(bool)>& callback);
    // The first ten ranks of today's scores of the leaderboard (of those players only when ids are
    // given), then the local player's own score when he has one outside them. Scores and ranks
    // beyond the 32-bit range are clamped to it. Signed out or on a service error: an empty list
    // and failed = true. Answers once, on the main thread; signed out before returning. An empty
    // callback is not called.
    void loadScores(const std::string& leaderboardId, const std::vector<std::string>& playerIds,
                    const ScoresCallback& callback);

    // Calls `callback`, when set, with true before returning; the flag is not read.
    void showRewardedVideo(bool flag, const std::function<void(bool)>& callback) override;
    // The score to the field type's leaderboard, its answer unheard.
    void submitFieldScore(int fieldType, std::int64_t score) override;
    // Counted by the achievements once init has made them.
    void onTripleMultiplier() override;
    // A rewarded video exists and is ready: never here.
    bool isRewardedVideoReady() const;
    // Without an ad provider `callback`, when set, learns false before the call returns, and no
    // pacing policy is counted; with one, the provider decides and answers.
    void tryShowInterstitial(const std::shared_ptr<XJGameContext>& context, const std::function<void(bool)>& callback);
    void tryShowStandardInterstitial(const std::shared_ptr<XJGameContext>& context,
                                     const std::function<void(bool)>& callback);
    // Shows a ready ad (a missing or unready one answers false at once, the unready one loading).
    // The callback is kept until the ad is hidden (true), or answered false when the ad has not
    // reported itself shown 500 ms later; a later call replaces a kept callback. Each callback is
    // answered once at most.
    void showInterstitial(const std::shared_ptr<varko::ads::AdInterstitial>& ad,
                          const std::function<void(bool)>& callback);

    // Asks for the achievements and the player's photo the first time the player is authenticated.
    void onGameCenterLoginStateChanged(varko::gamecenter::GameCenterService* service,
                                       const varko::gamecenter::LocalPlayer& localPlayer,
                                       const varko::gamecenter::GameCenterService::Error& error) override;
    void onInvitationReceived(varko::multiplayer::MultiplayerService* service) override;
    // An accepted invitation's match goes to invitationCallback; an error is shown as an alert.
    void onInvitationLoaded(varko::multiplayer::MultiplayerService* service, const MatchPtr& match,
                            const varko::multiplayer::MultiplayerError& error) override;

    // Only an ad reports these; none exists on this platform.
    void onInterstitialLoaded(varko::ads::AdInterstitial*) override {}
    void onInterstitialFailed(varko::ads::AdInterstitial*, const varko::ads::AdError&) override {}
    void onInterstitialNotice(varko::ads::AdInterstitial*) override {}
    // The game goes quiet and stops drawing while the ad covers it.
    void onInterstitialShown(varko::ads::AdInterstitial* ad) override;
    // Drawing and music come back, the ad's pacing starts again, the kept callback learns true and
    // the next ad is fetched.
    void onInterstitialHidden(varko::ads::AdInterstitial* ad) override;
    // The kept rewarded-video callback learns the reward: 0 on an error, else 3 for one or more.
    void onRewardCompleted(varko::ads::AdInterstitial* ad, const varko::ads::AdReward& reward,
                           const varko::ads::AdError& error) override;
    void onBannerLoaded(varko::ads::AdBanner*) override {}
    void onBannerFailed(varko::ads::AdBanner*, const varko::ads::AdError&) override {}
    void onBannerNotice(varko::ads::AdBanner*) override {}
    void onBannerModalPresented(varko::ads::AdBanner*) override {}
    void onBannerModalDismissed(varko::ads::AdBanner*) override {}

    // The open "signing in" alert, or null; it clears itself when the alert goes away.
    XJAlert* getLoginAlert() const { return loginAlert_.get(); }

    // What initializeSocial makes its services with; the platform's unless replaced before it runs.
    XJServiceFactories serviceFactories = XJServiceFactories::platform();

    // The ad network every interstitial request goes through first; nothing makes one, so it stays
    // null.
    std::shared_ptr<AdProvider> adService;
    // The ad objects and their pacing; nothing makes them, so they stay null.
    std::shared_ptr<varko::ads::AdInterstitial> standardInterstitial;
    std::shared_ptr<varko::ads::AdInterstitial> videoInterstitial;
    std::shared_ptr<varko::ads::AdInterstitial> rewardedVideo;
    std::shared_ptr<XJPolicyController> standardInterstitialPolicy;
    std::shared_ptr<XJPolicyController> videoInterstitialPolicy;
    // Answers owed to the ad callers; nothing sets the reward one.
    std::function<void(int)> pendingRewardCallback;
    std::function<void(bool)> pendingInterstitialCallback;
    // Hiding an interstitial resets its pacing policy.
    bool resetPolicyOnHide = true;
    // An interstitial reported itself shown since the last showInterstitial.
    bool interstitialShown = false;
    // Where the ad operations pause and resume the music; null: the process-wide engine.
    dkaudio::SimpleAudioEngine* audioEngine = nullptr;

    // The platform's multiplayer service; null when the platform offers none.
    std::shared_ptr<varko::multiplayer::MultiplayerService> multiplayerService;
    // Aliases "Player0" and "Player1".
    std::vector<std::shared_ptr<varko::multiplayer::MultiplayerServiceLoopback>> loopbackServices;
    // The game service; null when the platform offers none.
    std::shared_ptr<varko::gamecenter::GameCenterService> gameCenterService;
    std::shared_ptr<XJSettings> settings;
    // Made by init; null before it.
    std::shared_ptr<XJAchievementManager> achievementManager;
    std::shared_ptr<XJLeaderboardManager> leaderboardManager;
    // Called when an invitation arrives; nothing sets it.
    std::function<void()> invitationReceivedCallback;
    // Receives the match of an accepted invitation.
    std::function<void(const MatchPtr&)> invitationCallback;

protected:
    ExternalService();
    ~ExternalService() override;

private:
    void showLoginAlert();
    void closeLoginAlert(bool animated);
    void onLoginAnswer(const varko::gamecenter::LocalPlayer& player,
                       const varko::gamecenter::GameCenterService::Error& error, bool showDialog,
                       const std::function<void(bool)>& callback);
    void showSignInDisabledAlert(const std::function<void(bool)>& callback);

    XJWeakNodeRef<XJAlert> loginAlert_;
    // Counts showInterstitial calls, so a half-second check answers only its own call.
    std::uint64_t interstitialRequest_ = 0;
    bool avatarRequested_ = false;
    bool achievementsRequested_ = false;
};
