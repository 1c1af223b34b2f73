/*
 * Builds and drives the versus screen while matchmaking runs. init only sets the analytics name
 * and covers the visible area. initUI must follow to build the background, header, player panels
 * and status strip, which the show methods and setOpponent then update. The countdown is a chain
 * of one-shot scheduler timers, each keyed by the seconds left, so showExpectedTime can cancel the
 * pending one. Header taps and the back key reach the flow only through the callbacks stored on
 * the scene.
 */
#include "game/presentation/screens/XJVersusScene.h"

#include <cstdio>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/gui/XJMenuHeader.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/screens/XJVersusPlayer.h"
#include "game/services/Analytics.h"

namespace {

float statusFontSize() { return GUIUtilities::FONT_SIZE_125 + 5.0f; }

// Two digits each for minutes and seconds: 125 gives "02:05". Minutes are not capped, so 6000
// gives "100:00".
std::string clockText(std::int32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

XJVersusScene* XJVersusScene::create() {
    auto scene = dk::RefPtr<XJVersusScene>::adopt(new (std::nothrow) XJVersusScene());
    if (!scene || !scene->init()) return nullptr;
    XJVersusScene* made = scene.release();
    made->autorelease();
    return made;
}

XJVersusScene::~XJVersusScene() {
    // Pending timers hold lambdas that capture this, so they are cancelled before the scene goes
    // away.
    if (dk::Scheduler* scheduler = getScheduler()) scheduler->unscheduleAllForTarget(this);
}

bool XJVersusScene::init() {
    if (!GUIScene::init()) return false;
    setAnalyticsScreen(kAnalyticsScreen);
    XJUtilities::coverVisibleArea(this);
    return true;
}

void XJVersusScene::initUI(const std::vector<std::shared_ptr<XJPlayerModel>>& models) {
    const dk::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;

    if (dk::Sprite* background = dk::Sprite::create(kBackground)) GUIUtilities::addCoverSprite(background, this);
    const dk::Size window = dk::Director::getInstance()->getWinSize();
    if (dk::LayerColor* veil = dk::LayerColor::create(dk::Color4B(0, 0, 0, 100), window.width, window.height)) {
        addChild(veil);
    }

    XJMenuHeader::Options options;
    // Empty texts fall back to localised defaults, so setTitleText and setRightButtonText take
    // effect only when called before initUI.
    options.title = !titleText_.empty() ? titleText_ : XJUtilities::localize(XJTextKeys::m_online_match, true);
    options.nextText =
        !rightButtonText_.empty() ? rightButtonText_ : XJUtilities::localize(XJTextKeys::m_play_again, true);
    options.backText = XJUtilities::localize(XJTextKeys::Exit, true);
    // Hidden below for good: nothing needs its pulse.
    options.nextArrow = false;
    // The callbacks are read from the scene at tap time, so callbacks set after initUI still
    // apply.
    options.onBack = [this](XJMenuHeader*) {
        if (backCallback_) backCallback_();
    };
    options.onNext = [this](XJMenuHeader*) {
        if (playAgainCallback_) playAgainCallback_();
    };
    header_ = XJMenuHeader::create(dk::Size(w, 2.0f * unit), options, unit);
    if (header_ != nullptr) {
        header_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        header_->setPosition(dk::Vec2(0.0f, h));
        if (GUILabel* right = header_->getNextLabel()) right->setVisible(false);
    }

    for (const std::shared_ptr<XJPlayerModel>& model : models) {
        XJVersusPlayer* panel = XJVersusPlayer::create(model);
        // A panel that fails to build is skipped, so players_ may hold fewer entries than models.
        if (panel == nullptr) continue;
        panel->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        addChild(panel);
        players_.push_back(panel);
    }
    if (!players_.empty()) {
        // Only the first and last panels are placed, at a quarter and three quarters of the width.
        // With one panel both calls hit it, leaving it at 0.75 w, and middle panels are not
        // positioned here.
        players_.front()->setPosition(dk::Vec2(0.25f * w, 0.5f * h));
        players_.back()->setPosition(dk::Vec2(0.75f * w, 0.5f * h));
    }

    statusStrip_ = dk::LayerColor::create(dk::Color4B(0, 0, 0, 100), w, 1.5f * unit);
    if (statusStrip_ != nullptr) {
        statusStrip_->setPosition(dk::Vec2(0.0f, 0.0f));
        GUILabel::Options statusOptions;
        statusOptions.dimensions = statusStrip_->getContentSize();
        statusOptions.hAlign = dk::TextHAlignment::CENTER;
        statusOptions.vAlign = dk::TextVAlignment::CENTER;
        statusLabel_ = GUILabel::create(kLoadingText, statusOptions, statusFontSize());
        if (statusLabel_ != nullptr) {
            statusLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
            statusLabel_->setPosition(dk::Vec2(0.0f, 0.0f));
            statusStrip_->addChild(statusLabel_);
        }
    }
    // Added last, so the header and strip draw above the background, veil and panels.
    if (header_ != nullptr) addChild(header_);
    if (statusStrip_ != nullptr) addChild(statusStrip_);
}

void XJVersusScene::showSearching() {
    if (statusLabel_ != nullptr) statusLabel_->setString(XJUtilities::localize(XJTextKeys::online_searching_players));
}

void XJVersusScene::showExpectedTime(int seconds) {
    if (statusStrip_ == nullptr || statusLabel_ == nullptr) return;
    if (expectedTimeLabel_ != nullptr) {
        expectedTimeLabel_->removeFromParent(true);
        expectedTimeLabel_ = nullptr;
    }
    // A countdown still running would tick the new label too, twice as fast.
    getScheduler()->unschedule(kExpectedTimeKey + std::to_string(remainingSeconds_), this);
    remainingSeconds_ = seconds;

    // The searching text's "..." becomes a single dot before the expected-time part.
    const std::string first =
        XJUtilities::replaceFirst(XJUtilities::localize(XJTextKeys::online_searching_players), "...", ".");
    const std::string second = " " + XJUtilities::localize(XJTextKeys::online_expected_time) + ": ";
    const dk::Size strip = statusStrip_->getContentSize();
    GUILabel::Options options;
    options.maxSize = dk::Size(0.0f, strip.height);
    std::string prefix = first + second;
    expectedTimeLabel_ = GUILabel::create(prefix + "00:00", options, statusFontSize());
    if (expectedTimeLabel_ == nullptr) return;
    // Measured with a placeholder of 00:00. If the label is wider than 98% of the status label,
    // the searching part is dropped and only the expected-time part is kept, capped at 95% of the
    // strip width.
    if (expectedTimeLabel_->getContentSize().width > 0.98f * statusLabel_->getContentSize().width) {
        GUILabel::Options shorter;
        shorter.maxSize = dk::Size(0.95f * strip.width, 0.0f);
        prefix = second;
        expectedTimeLabel_ = GUILabel::create(prefix + "00:00", shorter, statusFontSize());
        if (expectedTimeLabel_ == nullptr) return;
    }
    const float width = expectedTimeLabel_->getContentSize().width;
    expectedTimeLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
    // The left edge is fixed where the 00:00 text would be centred, so later ticks change the text
    // without moving its start.
    expectedTimeLabel_->setPosition(dk::Vec2(strip.width / 2.0f - width / 2.0f, strip.height / 2.0f));
    statusStrip_->addChild(expectedTimeLabel_);
    statusLabel_->setVisible(false);
    updateExpectedTime(prefix);
}

void XJVersusScene::updateExpectedTime(const std::string& prefix) {
    // A hidden label, as showMessage leaves it, ends the chain because no further tick is
    // scheduled.
    if (expectedTimeLabel_ == nullptr || !expectedTimeLabel_->isVisible()) return;
    expectedTimeLabel_->setString(prefix + clockText(remainingSeconds_ > 0 ? remainingSeconds_ : 0));
    // Shows the current value and schedules the next tick only while it is positive: from 2 it
    // shows 00:02, 00:01, 00:00 and stops. A negative value shows 00:00.
    if (remainingSeconds_ <= 0) return;
    --remainingSeconds_;
    timeout(1.0f, kExpectedTimeKey + std::to_string(remainingSeconds_), [this, prefix] { updateExpectedTime(prefix); });
}

void XJVersusScene::setOpponent(const std::shared_ptr<XJPlayerModel>& model) {
    for (XJVersusPlayer* panel : players_) {
        // Panels that already have a model are passed over; the found sound plays only when a
        // waiting panel actually flips.
        if (panel->getModel()) continue;
        sounds()->playFoundSound();
        XJVersusPlayer::SwapOptions options;
        options.bounce = true;
        options.duration = 1.0f;
        panel->swap(model, options);
        return;
    }
}

void XJVersusScene::showMessage(const std::string& text) {
    // Hiding the time label stops the countdown at its next tick, since updateExpectedTime returns
    // early for a hidden label.
    if (expectedTimeLabel_ != nullptr) expectedTimeLabel_->setVisible(false);
    if (statusLabel_ == nullptr) return;
    statusLabel_->setVisible(true);
    statusLabel_->setString(text);
}

void XJVersusScene::handleBack() {
    if (backCallback_) backCallback_();
}

void XJVersusScene::onEnterTransitionEnd() {
    GUIScene::onEnterTransitionEnd();
    sounds()->playPrematchMusic();
}

void XJVersusScene::timeout(float delay, const std::string& key, const std::function<void()>& function) {
    // Interval 0 and repeat 0, started after the delay, make the function run a single time.
    getScheduler()->schedule(
        [function](float) {
            if (function) function();
        },
        this, 0.0f, 0, delay, false, key);
}

// The fallback is taken on every call, so setSoundManager(nullptr) brings back the shared
// instance.
XJSoundManager* XJVersusScene::sounds() const { return sounds_ != nullptr ? sounds_ : XJSoundManager::getInstance(); }
