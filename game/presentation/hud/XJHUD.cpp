/*
 * Builds the match HUD and runs its end-of-match pictures. initWithController sizes the layer to
 * the visible rectangle, and createUI makes one scoreboard per side from the game's players plus a
 * menu with the pause and cup buttons; a challenge also gets hidden win and lose pictures.
 * updateScores sends each player's score to the board of that player's side. showMatchEnd picks
 * the picture and passes the caller's callback to animEndSprite, which runs it at once when there
 * is no picture or at the end of the animation.
 */
#include "game/presentation/hud/XJHUD.h"

#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/menus/Menu.h"
#include "engine/scene/menus/MenuItemSprite.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/FShake.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/presentation/XJLiveRanking.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/presentation/hud/XJScoreboard.h"

namespace {

// Distance of the buttons' top edges below the top of the visible rectangle.
constexpr float kButtonDrop = 30.0f;
constexpr int kMenuZ = 10;
// Online players see the time-up picture longer, while the scores settle between the peers.
constexpr float kOnlineExtraDelay = 2.0f;

// Logs a missing frame and returns null; callers take null to mean "leave this part out".
dk::Sprite* frameSprite(const char* frame) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) dk::log("XJHUD: sprite frame \"%s\" is not loaded", frame);
    return sprite;
}

// Only a player whose model is of the local kind gets kLocalSide; a player without a model, or of
// any other kind, goes to kOtherSide.
int sideOf(const XJPlayer& player) {
    const auto model = player.getModel();
    return model && model->kind == XJPlayerKind::local ? XJHUD::kLocalSide : XJHUD::kOtherSide;
}

// The player's picture, or a copy when it is already shown elsewhere; "avatar.png" without one.
dk::Sprite* avatarOf(const XJPlayer& player) {
    // An avatar that already has a parent is copied, since a node can have only one parent; an
    // avatar that is not a sprite counts as none.
    auto* avatar = dynamic_cast<dk::Sprite*>(player.getAvatar());
    if (avatar && avatar->getParent()) return GUIUtilities::copySprite(avatar);
    if (avatar) return avatar;
    return frameSprite("avatar.png");
}

}  // namespace

XJHUD* XJHUD::create() {
    auto* hud = new (std::nothrow) XJHUD();
    if (!hud) return nullptr;
    if (!hud->init()) {
        delete hud;
        return nullptr;
    }
    hud->autorelease();
    return hud;
}

XJHUD::~XJHUD() = default;

bool XJHUD::initWithController(XJGameController* controller) {
    // Set before createUI, which reads the game's players, and before the mode check below.
    controller_ = controller;
    setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    setPosition(VisibleRect::getLeftBottom());
    setContentSize(VisibleRect::getRect().size);
    createUI();
    if (controller_ && controller_->getMode() == XJMatchMode::challenge) initChallengeFeedback();
    return true;
}

void XJHUD::createUI() {
    if (controller_ && controller_->getGame()) {
        for (const auto& player : controller_->getGame()->getPlayers()) {
            if (!player) continue;
            XJScoreboard* board = XJScoreboard::create();
            if (!board) continue;
            const int side = sideOf(*player);
            // Only the local side's board is told it is local.
            board->initWithPlayer(player->getAlias(), avatarOf(*player), side == kLocalSide);
            addChild(board);
            // A later board of the same side takes the place of the earlier one.
            if (auto it = scoreboards_.find(side); it != scoreboards_.end()) it->second->removeFromParent(true);
            scoreboards_[side] = board;
        }
    }

    const dk::Size size = getContentSize();
    // The layer sits at the visible origin, so with a visible height of 640 the buttons' tops are
    // at y = 610.
    const float top = VisibleRect::getRect().size.height - kButtonDrop;
    dk::Sprite* pause = frameSprite("pause.png");
    if (pause) {
        // The selected image is a second sprite of the same frame, since one sprite cannot be the
        // child of two items.
        pauseButton_.reset(dk::MenuItemSprite::create(pause, frameSprite("pause.png"), [this](dk::Ref*) {
            if (controller_) controller_->showPauseMenu();
            XJSoundManager::getInstance()->playHudButtonSound();
        }));
    }
    if (pauseButton_) {
        pauseButton_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
        // Pause is anchored top-centre at 4% of the width; the cup below is anchored top-right, 3%
        // in from the right edge.
        pauseButton_->setPosition(0.04f * size.width, top);
    }
    if (dk::Sprite* cup = frameSprite("cup_icon.png")) {
        cupButton_.reset(dk::MenuItemSprite::create(cup, nullptr, [this](dk::Ref*) {
            toggleLiveRanking();
            XJSoundManager::getInstance()->playHudButtonSound();
        }));
    }
    if (cupButton_) {
        cupButton_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
        cupButton_->setPosition(size.width - 0.03f * size.width, top);
        // Hidden until showRankingButton.
        cupButton_->setVisible(false);
    }
    // From the buttons that exist: a missing picture leaves out its button only.
    dk::Vector<dk::MenuItem*> items;
    for (dk::MenuItemSprite* button : {pauseButton_.get(), cupButton_.get()}) {
        if (button) items.pushBack(button);
    }
    if (dk::Menu* menu = dk::Menu::createWithArray(items)) {
        // At the layer origin, so the items' positions are layer points; kMenuZ puts the menu
        // above the boards, which are added without a z order.
        menu->setPosition(0.0f, 0.0f);
        addChild(menu, kMenuZ);
    }
}

void XJHUD::initChallengeFeedback() {
    // Turns the visible centre into this layer's points, since the layer sits at the visible
    // origin.
    const dk::Vec2 centre = XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter());
    winSprite_ = frameSprite("feedback_win.png");
    loseSprite_ = frameSprite("feedback_lose.png");
    // Either picture may be missing; showMatchEnd then runs the callback for it at once.
    for (dk::Sprite* sprite : {winSprite_, loseSprite_}) {
        if (!sprite) continue;
        sprite->setPosition(centre);
        sprite->setVisible(false);
        addChild(sprite);
    }
}

XJScoreboard* XJHUD::getScoreboard(int side) const {
    const auto it = scoreboards_.find(side);
    return it == scoreboards_.end() ? nullptr : it->second;
}

// A clock that is not an XJNodeTimer leaves clock_ null, and time up then has no picture.
void XJHUD::setClock(XJMatchClock* clock) { clock_ = dynamic_cast<XJNodeTimer*>(clock); }

void XJHUD::updateScores(const std::vector<std::shared_ptr<XJPlayer>>& players) {
    for (const auto& player : players) {
        if (!player) continue;
        XJScoreboard* board = getScoreboard(sideOf(*player));
        // A player whose side has no board, or who has no score model, is skipped.
        if (board && player->getScoreModel()) board->setScore(player->getScoreModel()->getScore());
    }
}

void XJHUD::toggleLiveRanking() {
    // The game's live rankings are ranking panels.
    auto* ranking = controller_ ? dynamic_cast<XJLiveRanking*>(controller_->getLiveRanking()) : nullptr;
    if (ranking) ranking->toggleVisible();
}

void XJHUD::showRankingButton() {
    if (cupButton_) cupButton_->setVisible(true);
}

void XJHUD::showMatchEnd(int kind, const std::function<void()>& callback) {
    switch (kind) {
        case kWin:
            animEndSprite(winSprite_, callback, 0.0f);
            break;
        case kLose:
            animEndSprite(loseSprite_, callback, 0.0f);
            break;
        case kTimeUp: {
            // A missing controller counts as a local match, so time up gets no extra delay.
            const XJMatchMode mode = controller_ ? controller_->getMode() : XJMatchMode::local;
            const bool online = mode == XJMatchMode::online || mode == XJMatchMode::onlineSubstitute;
            animEndSprite(clock_ ? clock_->getTimeUpSprite() : nullptr, callback, online ? kOnlineExtraDelay : 0.0f);
            break;
        }
        default:
            break;
    }
}

// Timeline: zoom and fade both take 0.5 s, the shake fires at 0.5 s, and the callback at 2.5 s
// (4.5 s with the online delay).
void XJHUD::animEndSprite(dk::Sprite* sprite, const std::function<void()>& callback, float extraDelay) {
    if (!sprite) {
        if (callback) callback();
        return;
    }
    sprite->setScale(4.0f);
    sprite->setOpacity(0);
    sprite->setVisible(true);
    auto* shake = dk::CallFunc::create([] {
        if (dk::Scene* scene = dk::Director::getInstance()->getRunningScene())
            scene->runAction(FShake::create(0.3f, 4.0f));
    });
    // callback is captured by value, so the caller's function need not outlive the wait.
    auto* done = dk::CallFunc::create([callback] {
        if (callback) callback();
    });
    auto* fade = dk::Sequence::create(dk::EaseIn::create(dk::FadeIn::create(0.5f), 3.0f), shake,
                                      dk::DelayTime::create(extraDelay + 2.0f), done, nullptr);
    auto* zoom = dk::EaseIn::create(dk::ScaleTo::create(0.5f, 1.0f), 3.0f);
    if (auto* play = dk::Spawn::create(zoom, fade, nullptr)) sprite->runAction(play);
}
