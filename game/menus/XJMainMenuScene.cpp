/*
 * Builds the home screen and handles its entries. create and init size the scene to the visible
 * area, add the optional video, the logo header and a paged XJMenu built from a static table,
 * record the analytics screen and register the invitation receiver. Each table row becomes a menu
 * item whose action calls a member through a pointer; the two rows without one call onlineClick.
 * All rows except feedback go through the rating prompt first. The destructor clears the shared
 * alive flag that the callbacks kept by other objects check.
 */
#include "game/menus/XJMainMenuScene.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/handlers/XJMatchHandlerChallenge.h"
#include "game/flow/handlers/XJMatchHandlerLocal.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/flow/handlers/XJMatchHandlerTutorial.h"
#include "game/gui/XJMenuSounds.h"
#include "game/gui/dialogs/XJAlert.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMenu.h"
#include "game/menus/headers/LogoHeader.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/menus/sugar/XJMenuSugar.h"
#include "game/presentation/PWVideoObjC.h"
#include "game/presentation/screens/XJProfileNode.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"
#include "game/services/MainMenuPromo.h"
#include "game/services/XJRateController.h"
#include "game/services/state/GameState.h"

namespace {

constexpr char kScreenName[] = "screen_main_menu";

// One menu row: a null action marks an online row; rateFirst wraps the action in rateOrCall.
struct Entry {
    const char* titleKey;
    const char* icon;
    void (XJMainMenuScene::*action)();
    bool rateFirst;
};

// Each group becomes one page and one tab, always with four rows.
struct Group {
    const char* titleKey;
    Entry entries[4];
};

}  // namespace

// The scene stays with the RefPtr until init succeeds; only then is it released into autorelease
// and returned, otherwise null is returned.
XJMainMenuScene* XJMainMenuScene::create() {
    auto scene = dk::RefPtr<XJMainMenuScene>::adopt(new (std::nothrow) XJMainMenuScene());
    if (!scene || !scene->init()) return nullptr;
    XJMainMenuScene* made = scene.release();
    made->autorelease();
    return made;
}

// Callbacks from whileAlive and the invitation receiver test this flag and stop running from here
// on.
XJMainMenuScene::~XJMainMenuScene() { *alive_ = false; }

bool XJMainMenuScene::init() {
    if (!GUIScene::init()) return false;
    setContentSize(dk::Director::getInstance()->getVisibleSize());
    setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    createMenuUI();
    setAnalyticsScreen(kScreenName);
    initMPInvitationListener();
    return true;
}

void XJMainMenuScene::createMenuUI() {
    // The video is optional; the scene works without it.
    if (PWVideoObjC* video = PWVideoObjC::create()) addChild(video);

    // Static, so the table is built once and shared by every scene instance.
    static const Group groups[] = {
        {XJTextKeys::mm_play,
         {{XJTextKeys::mm_quick, "quickMatch.png", &XJMainMenuScene::quickMatchClick, true},
          {XJTextKeys::mm_multiplayer, "challengeFriends.png", nullptr, true},
          {XJTextKeys::mm_challenges, "challenge.png", &XJMainMenuScene::challengesClick, true},
          {XJTextKeys::mm_computer, "multiplayerMatch.png", &XJMainMenuScene::iaClick, true}}},
        {XJTextKeys::mm_social,
         {{XJTextKeys::mm_leaderboards, "leaderboards.png", &XJMainMenuScene::leaderboardsClick, true},
          {XJTextKeys::mm_achievements, "archievements.png", &XJMainMenuScene::achievementsClick, true},
          {XJTextKeys::mm_profile, "profile.png", &XJMainMenuScene::profileClick, true},
          {XJTextKeys::mm_invite, "inviteFriends.png", nullptr, true}}},
        {XJTextKeys::mm_options,
         {{XJTextKeys::mm_settings, "options.png", &XJMainMenuScene::settingsClick, true},
          {XJTextKeys::mm_feedback, "feedback.png", &XJMainMenuScene::feedbackClick, false},
          {XJTextKeys::mm_moregames, "moreGames.png", &XJMainMenuScene::moreGamesClick, true},
          {XJTextKeys::mm_howtoplay, "howToPlay.png", &XJMainMenuScene::howToPlayClick, true}}},
    };

    XJMenu::Options options;
    for (const Group& group : groups) {
        XJMenuGroup::Items items;
        for (const Entry& entry : group.entries) {
            std::function<void()> action;
            if (entry.action) {
                // The member pointer is captured by value, so the lambda does not depend on the
                // table row.
                action = [this, method = entry.action] { (this->*method)(); };
            } else {
                // The two online entries differ only in how the opponent is found.
                const bool automatch = std::string(entry.titleKey) == XJTextKeys::mm_multiplayer;
                action = [this, automatch] { onlineClick(automatch); };
            }
            // Only the feedback row skips the rating prompt.
            items.push_back(std::make_shared<XJMenuItem>(XJUtilities::localize(entry.titleKey, true), entry.icon,
                                                         entry.rateFirst ? rateOrCall(action) : action));
        }
        options.groups.push_back(XJMenuGroup::create(XJUtilities::localize(group.titleKey, true), std::move(items)));
    }
    options.showArrows = true;
    options.fadePages = false;
    // A no-op: XJMenu calls this after a submenu closes, and there is nothing to do here.
    options.onSubmenuClosed = [] {};

    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    // The header is two font units tall and is handed to the menu as its custom header, so the
    // menu places it at the top.
    header_ = LogoHeader::create(dk::Size(getContentSize().width, 2.0f * unit), unit);
    if (header_) header_->onProfileClick = [this] { profileClick(); };
    options.customHeader = header_;

    menu_ = XJMenu::create(getContentSize(), unit, options);
    // Without a menu the scene stays empty; menu_ stays null and the methods that use it check it
    // first.
    if (!menu_) return;
    menu_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    menu_->setPosition(VisibleRect::getLeftBottom());
    addChild(menu_);
}

void XJMainMenuScene::onEnterTransitionEnd() {
    GUIScene::onEnterTransitionEnd();
    XJMenuSounds::get()->playThemeMusic(false);
    const auto& settings = ExternalService::getInstance()->settings;
    // The returned layer replaces the stored one; nothing happens when the service has no
    // settings.
    if (settings) promoImage_ = promoOnMenuArrival(promoImage_, *settings, this);
}

void XJMainMenuScene::closeMatchSubmenu() {
    if (menu_) menu_->closeSubmenu(false);
}

void XJMainMenuScene::handleBack() {
    // A submenu, when open, takes the back key first.
    if (menu_ && menu_->handleBack()) return;
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize(XJTextKeys::Exit, true), XJUtilities::localize(XJTextKeys::exit_ask));
    alert->addButton(XJUtilities::localize(XJTextKeys::Exit, true), nullptr);
    alert->addCancelButton();
    // Result 0 is the Exit button added first; cancel and other results leave the app running.
    alert->onDismiss = [](int result) {
        if (result == 0) XJUtilities::exitApplication();
    };
    // The running scene keeps the alert while it is open.
    alert->show(true, nullptr);
}

void XJMainMenuScene::initMPInvitationListener() {
    std::weak_ptr<bool> alive = alive_;
    // The single callback slot is overwritten, and the raw this is used only after the alive check
    // passes.
    ExternalService::getInstance()->invitationCallback = [this, alive](const ExternalService::MatchPtr& match) {
        if (auto scene = alive.lock(); scene && *scene) startInvitedMatch(match);
    };
}

std::function<void()> XJMainMenuScene::rateOrCall(const std::function<void()>& action) {
    // The action is passed to the rate controller, which decides when to run it.
    return [action] { XJRateController::getInstance()->tryRate(action); };
}

void XJMainMenuScene::leaderboardsClick() {
    logAnalyticsEvent("menu_leaderboards", {});
    ExternalService::getInstance()->showLeaderboard();
}

void XJMainMenuScene::achievementsClick() {
    logAnalyticsEvent("menu_achievements", {});
    ExternalService::getInstance()->showAchievements();
}

void XJMainMenuScene::profileClick() {
    logAnalyticsEvent("menu_profile", {});
    // The profile is rebuilt from the game state on each tap, so it shows the current name, avatar
    // and stats.
    GameState* state = GameState::getInstance();
    auto player = std::make_shared<XJPlayerModel>();
    player->alias = state->getPlayerName();
    player->setAvatar(state->getAvatarSprite());
    XJProfileNode::showDialog(player, state->stats);
}

void XJMainMenuScene::settingsClick() {
    logAnalyticsEvent("menu_settings", {});
    XJMenuSugar::showMainMenuSettings(menu_);
}

void XJMainMenuScene::moreGamesClick() {
    logAnalyticsEvent("menu_moregames", {});
    XJMenuSugar::showMoreGamesMenu(menu_);
}

void XJMainMenuScene::feedbackClick() {
    logAnalyticsEvent("menu_feedback", {});
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize(XJTextKeys::dialog_feedback_t, true),
                         XJUtilities::localize(XJTextKeys::dialog_feedback_d));
    alert->addButton(XJUtilities::localize(XJTextKeys::dialog_send_feedback, true), nullptr);
    alert->onDismiss = [](int result) {
        // Cancel, and the back key's -1, only close the question.
        if (result != 0) return;
        logAnalyticsEvent("send_feedback_ok_btn", {});
        XJUtilities::openFeedbackMail();
    };
    // Added after the send button, so send stays result 0.
    alert->addCancelButton();
    alert->show(true, nullptr);
}
