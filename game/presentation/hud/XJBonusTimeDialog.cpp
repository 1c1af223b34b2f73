/*
 * Builds and runs the bonus-time offer panel. setBonusTime stores the seconds and calls
 * initDialog, which makes the host dialog, sizes the panel to the host's box and lays out the bar,
 * the countdown number, the bonus number and the two buttons. show then puts the panel into the
 * host, shows it, bounces the bonus number in and starts a scheduler countdown. Running out of
 * time and the decline button both close the host with -1, and the host's onDismiss hook logs,
 * stops the countdown and runs onDismissed. Continue stops the countdown, closes with 1 and runs
 * onContinue.
 */
#include "game/presentation/hud/XJBonusTimeDialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/OrbitCamera.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/Analytics.h"

namespace {

const dk::Color3B kOrange(214, 98, 35);
const dk::Color3B kGrey(141, 141, 141);
constexpr float kSecondsFontSize = 240.0f;
constexpr float kUnitGap = 60.0f;

// Builds a label without a shadow in the given colour; only a centred label sets centre alignment
// on both axes, and other labels keep GUILabel's defaults.
GUILabel* makeLabel(const std::string& text, const dk::Color3B& colour, float size, bool centred) {
    GUILabel::Options options;
    options.color = colour;
    options.shadow = false;
    if (centred) {
        options.hAlign = dk::TextHAlignment::CENTER;
        options.vAlign = dk::TextVAlignment::CENTER;
    }
    return GUILabel::create(text, options, size);
}

}  // namespace

XJBonusTimeDialog::XJBonusTimeDialog() = default;

XJBonusTimeDialog::~XJBonusTimeDialog() = default;

XJNodeDialog* XJBonusTimeDialog::getHost() const { return host_.get(); }

// Must come before show: initDialog makes the host and the UI, and show does nothing while there
// is no host.
void XJBonusTimeDialog::setBonusTime(int seconds) {
    bonusSeconds_ = seconds;
    initDialog();
}

void XJBonusTimeDialog::initDialog() {
    // Reset here so each new offer starts from the full kOfferSeconds.
    remaining_ = kOfferSeconds;
    auto host = dk::RefPtr<XJNodeDialog>::adopt(new (std::nothrow) XJNodeDialog());
    // On a failed allocation or init, host_ stays empty, so getHost returns null and show returns
    // at once.
    if (!host) return;
    if (!host->initWithCloseIcon(false)) return;
    // host_ only watches the host; hostUntilShown_ is what keeps it alive until show hands this
    // panel over.
    host_.reset(host.get());
    hostUntilShown_ = std::move(host);
    // Results of 0 or more go their own way (Continue closes with 1); each negative close logs,
    // stops the countdown and runs onDismissed.
    host_->onDismiss = [this](int result) {
        if (result >= 0) return;
        logAnalyticsEvent("bonusTime_dismissed", {});
        stopCountDown();
        if (onDismissed) onDismissed();
    };
    // The panel measures itself on the box; it joins the box when the offer is shown.
    if (dk::Node* box = host_->getBox()) setContentSize(box->getContentSize());
    // createUI reads getContentSize, so it has to follow the sizing above.
    createUI();
}

// Positions are fractions of the panel: a 1000 x 800 panel gets a 20-point bar along the top, the
// bonus number centred at (500, 480), and 350 x 120 buttons at (500, 200) and (500, 80).
void XJBonusTimeDialog::createUI() {
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    const float barHeight = 0.025f * h;

    bar_ = dk::DrawNode::create();
    if (bar_) {
        bar_->drawSolidRect(dk::Vec2(0.0f, 0.0f), dk::Vec2(w, barHeight), dk::Color4F(kOrange, 1.0f));
        bar_->setContentSize(dk::Size(w, barHeight));
        // Anchored at its top-left corner, so the setScaleX calls in onCountDownTick shrink the
        // bar towards the left edge.
        bar_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        bar_->setPosition(0.0f, h);
        addChild(bar_);
    }

    // Starts at "10" to match shownNumber_, so the first tick (9.99 left, shown as 10) does not
    // lay it out again.
    countdownLabel_ = makeLabel("10", kGrey, 0.9f * GUIUtilities::FONT_SIZE_250, false);
    if (countdownLabel_) {
        countdownLabel_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        countdownLabel_->setPosition(10.0f, h - barHeight);
        addChild(countdownLabel_);
    }

    bonusLabel_ = makeLabel(std::to_string(bonusSeconds_), kOrange, kSecondsFontSize, true);
    if (bonusLabel_) {
        bonusLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        bonusLabel_->setPosition(0.5f * w, 0.6f * h);
        addChild(bonusLabel_);
        // The "+" and unit labels are children of the number, so they share its bounce and orbit;
        // their positions are in the number's own points, kUnitGap to the left of its left edge
        // and right of its right edge, at half its height.
        const dk::Size number = bonusLabel_->getContentSize();
        if (GUILabel* plus = makeLabel("+", kOrange, kSecondsFontSize, true)) {
            plus->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
            plus->setPosition(-kUnitGap, number.height / 2.0f);
            bonusLabel_->addChild(plus);
        }
        if (GUILabel* unit = makeLabel("''", kOrange, kSecondsFontSize, true)) {
            unit->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
            unit->setPosition(number.width + kUnitGap, number.height / 2.0f);
            bonusLabel_->addChild(unit);
        }
    }

    const dk::Size buttonSize(0.35f * w, 0.15f * h);
    continueButton_ =
        GUIButton::createVideoButton(XJUtilities::localize(XJTextKeys::Continue, true), buttonSize, false, false);
    if (continueButton_) {
        continueButton_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        continueButton_->setPosition(0.5f * w, 0.25f * h);
        continueButton_->setCallback([this] { pressContinue(); });
        addChild(continueButton_);
    }
    declineButton_ =
        GUIButton::createVideoButton(XJUtilities::localize(XJTextKeys::rate_later, true), buttonSize, false, true);
    if (declineButton_) {
        declineButton_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        declineButton_->setPosition(0.5f * w, 0.1f * h);
        // Only closes the host with -1; the onDismiss hook does the rest.
        declineButton_->setCallback([this] {
            if (host_) host_->close(true, -1);
        });
        addChild(declineButton_);
    }
}

void XJBonusTimeDialog::show(bool animated, dk::Node* parent) {
    XJNodeDialog* host = host_.get();
    if (!host) return;
    host->setContentNode(this);
    host->show(animated, parent);
    // From here on nothing in the panel keeps the host alive; host_ only watches it.
    hostUntilShown_ = nullptr;
    animateBonusLabel();
    // Running out of time ends like a decline: a -1 close, so onDismiss runs onDismissed.
    initCountDown([this] {
        if (host_) host_->close(true, -1);
    });
}

void XJBonusTimeDialog::animateBonusLabel() {
    if (!bonusLabel_) return;
    bonusLabel_->setScale(0.0f);
    // Both halves wait 0.2 s, then run side by side: a 0.6 s bounce from scale 0 to 1 and a 0.4 s
    // full 360-degree orbit-camera turn.
    auto* bounce = dk::Sequence::create(dk::DelayTime::create(0.2f),
                                        dk::EaseBounceOut::create(dk::ScaleTo::create(0.6f, 1.0f)), nullptr);
    auto* orbit = dk::Sequence::create(dk::DelayTime::create(0.2f),
                                       dk::OrbitCamera::create(0.4f, 1.0f, 0.0f, 0.0f, 360.0f, 0.0f, 0.0f), nullptr);
    if (auto* play = dk::Spawn::create(bounce, orbit, nullptr)) bonusLabel_->runAction(play);
}

void XJBonusTimeDialog::initCountDown(std::function<void()> completion) {
    countDownCompletion_ = std::move(completion);
    // Rounded rather than truncated: 10 / 0.01 may come out as 999.99…, and + 0.5 still gives 1000
    // repeats.
    const auto repeats = static_cast<std::uint32_t>(remaining_ / kTickInterval + 0.5f);
    // Keyed by kCountdownKey and this panel; stopCountDown unschedules with the same pair.
    dk::Director::getInstance()->getScheduler()->schedule([this](float dt) { onCountDownTick(dt); }, this,
                                                          kTickInterval, repeats, 0.0f, false, kCountdownKey);
}

void XJBonusTimeDialog::onCountDownTick(float dt) {
    // dt is the elapsed time the scheduler reports, so remaining_ follows it even when a frame
    // brings more than 0.01 s.
    remaining_ -= dt;
    // Never a negative scale: the bar would flip out to the left of the box.
    if (bar_) bar_->setScaleX(std::max(0.0f, remaining_ / kOfferSeconds));
    // The number changes once a second; the label is laid out again only then.
    const int shown = static_cast<int>(remaining_) + 1;
    if (countdownLabel_ && shown != shownNumber_) {
        shownNumber_ = shown;
        countdownLabel_->setString(std::to_string(shown));
    }
    if (remaining_ <= 0.0f && countDownCompletion_) {
        // The completion closes the host, which may release this panel.
        dk::RefPtr<XJBonusTimeDialog> self(this);
        // A copy is called, so the call works even if it replaces or clears countDownCompletion_.
        auto completion = countDownCompletion_;
        completion();
    }
}

void XJBonusTimeDialog::stopCountDown() {
    dk::Director::getInstance()->getScheduler()->unschedule(kCountdownKey, this);
}

void XJBonusTimeDialog::pressContinue() {
    // A tap after the offer was answered (the back key in the same frame) changes nothing.
    if (!host_ || host_->isClosing()) return;
    // Keeps the panel alive through close, which may release it, so onContinue can still be read
    // afterwards.
    dk::RefPtr<XJBonusTimeDialog> self(this);
    logAnalyticsEvent("bonusTime_continue", {});
    // Stopped before closing, so no later tick can fire the timeout's -1 close after Continue.
    stopCountDown();
    host_->close(true, 1);
    if (onContinue) onContinue();
}
