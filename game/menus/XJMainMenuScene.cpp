#include "game/menus/XJMainMenuScene.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "game/app/XJLocalMatch.h"
#include "game/app/XJTextKeys.h"
#include "game/gui/GUIUtilities.h"
#include "game/match/control/XJGameController.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMenu.h"
#include "game/menus/XJMenuSounds.h"
#include "game/menus/headers/LogoHeader.h"
#include "game/menus/model/XJMenuGroup.h"
#include "game/menus/model/XJMenuItem.h"
#include "game/presentation/PWVideoObjC.h"
#include "game/presentation/VisibleRect.h"
#include "game/presentation/XJAlert.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"
#include "game/services/MainMenuPromo.h"
#include "game/services/XJRateController.h"

namespace {

constexpr char kScreenName[] = "screen_main_menu";
constexpr char kQuickMatchField[] = "classic";
constexpr char kQuickMatchReturnKey[] = "quickMatchReturn";

struct Entry {
    const char* titleKey;
    const char* icon;
    void (XJMainMenuScene::*action)();
    bool rateFirst;
};

struct Group {
    const char* titleKey;
    Entry entries[4];
};

}  // namespace

XJMainMenuScene* XJMainMenuScene::create() {
    auto scene = dk::RefPtr<XJMainMenuScene>::adopt(new (std::nothrow) XJMainMenuScene());
    if (!scene || !scene->init()) return nullptr;
    XJMainMenuScene* made = scene.release();
    made->autorelease();
    return made;
}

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
    if (PWVideoObjC* video = PWVideoObjC::create()) addChild(video);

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
                action = [this, method = entry.action] { (this->*method)(); };
            } else {
                // The two online entries differ only in how the opponent is found.
                const bool automatch = std::string(entry.titleKey) == XJTextKeys::mm_multiplayer;
                action = [this, automatch] { onlineClick(automatch); };
            }
            items.push_back(std::make_shared<XJMenuItem>(XJUtilities::localize(entry.titleKey, true), entry.icon,
                                                         entry.rateFirst ? rateOrCall(action) : action));
        }
        options.groups.push_back(XJMenuGroup::create(XJUtilities::localize(group.titleKey, true), std::move(items)));
    }
    options.showArrows = true;
    options.fadePages = false;
    options.onSubmenuClosed = [] {};

    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    header_ = LogoHeader::create(dk::Size(getContentSize().width, 2.0f * unit), unit);
    if (header_) header_->onProfileClick = [this] { profileClick(); };
    options.customHeader = header_;

    menu_ = XJMenu::create(getContentSize(), unit, options);
    if (!menu_) return;
    menu_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    menu_->setPosition(VisibleRect::getLeftBottom());
    addChild(menu_);
}

void XJMainMenuScene::onEnterTransitionEnd() {
    GUIScene::onEnterTransitionEnd();
    XJMenuSounds::get()->playThemeMusic(false);
    const auto& settings = ExternalService::getInstance()->settings;
    if (settings) promoImage_ = promoOnMenuArrival(promoImage_, *settings, this);
}

void XJMainMenuScene::handleBack() {
    if (menu_ && menu_->handleBack()) return;
    XJAlert* alert = XJAlert::create();
    if (!alert) return;
    alert->initWithTitle(XJUtilities::localize(XJTextKeys::Exit, true), XJUtilities::localize(XJTextKeys::exit_ask));
    alert->addButton(XJUtilities::localize(XJTextKeys::Exit, true), nullptr);
    alert->addCancelButton();
    alert->onDismiss = [](int result) {
        if (result == 0) XJUtilities::exitApplication();
    };
    // The running scene keeps the alert while it is open.
    alert->show(true, nullptr);
}

void XJMainMenuScene::initMPInvitationListener() {
    std::weak_ptr<bool> alive = alive_;
    ExternalService::getInstance()->invitationCallback = [this, alive](const ExternalService::MatchPtr& match) {
        if (auto scene = alive.lock(); scene && *scene) startInvitedMatch(match);
    };
}

std::function<void()> XJMainMenuScene::rateOrCall(const std::function<void()>& action) {
    return [action] { XJRateController::getInstance()->tryRate(action); };
}

void XJMainMenuScene::quickMatchClick() {
    auto configuration = XJGameConfiguration::createDefault();
    if (!configuration) return;
    if (auto classic = XJLocalMatch::findItem(kQuickMatchField)) configuration->fieldItem = classic;
    std::string error;
    auto controller = XJLocalMatch::start(*configuration, XJMatchMode::local, &error);
    if (!controller) {
        dk::log("match: cannot start: %s", error.c_str());
        return;
    }
    // The previous match goes now, not from inside its own callback.
    quickMatch_ = controller;
    // The field scene's change releases the menu's on-screen reference: the match keeps the menu
    // until it is back.
    dk::RefPtr<XJMainMenuScene> self(this);
    controller->onGameEnded = [self](bool) {
        XJUtilities::unschedule(kQuickMatchReturnKey);
        XJUtilities::timeout(kReturnDelay, kQuickMatchReturnKey, [self] {
            GUIUtilities::transitionScene(self.get(), true);
            // Back on screen, the menu no longer needs the match to keep it.
            if (self->quickMatch_) self->quickMatch_->onGameEnded = nullptr;
        });
    };
}

// Filled by the match handlers and the submenus.
void XJMainMenuScene::onlineClick(bool) {}
void XJMainMenuScene::challengesClick() {}
void XJMainMenuScene::iaClick() {}
void XJMainMenuScene::leaderboardsClick() {}
void XJMainMenuScene::achievementsClick() {}
void XJMainMenuScene::profileClick() {}
void XJMainMenuScene::settingsClick() {}
void XJMainMenuScene::feedbackClick() {}
void XJMainMenuScene::moreGamesClick() {}
void XJMainMenuScene::howToPlayClick() {}
void XJMainMenuScene::startInvitedMatch(const std::shared_ptr<varko::multiplayer::MultiplayerMatch>&) {}
