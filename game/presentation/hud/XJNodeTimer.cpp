/*
 * Draws the match clock, its starting countdown, the clean-shot bonus and the time-up picture.
 * initWithModel turns the field's maxTime into hundredths and builds the face with its time label,
 * the hidden bonus label, the countdown node and the hidden time-up picture. Each tick takes one
 * hundredth off and refreshes the label, pulsing red at each of the last five whole seconds.
 * initCountdownTimer pops the circle and airscrew in and slides the digit pictures through a round
 * clip; the last arrival runs the start callback once and hideCDTimer removes the countdown node.
 * runCleanShotAnim floats the green bonus label and pulses the face.
 */
#include "game/presentation/hud/XJNodeTimer.h"

#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/TintTo.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr const char* kFaceFrame = "timer.png";
constexpr const char* kTimeUpFrame = "time_up.png";
constexpr const char* kCircleFrame = "bg_circle.png";
constexpr const char* kAirscrewFrame = "airscrew.png";
constexpr float kTimeFontSize = 28.0f;
constexpr float kBonusFontSize = 40.0f;
// Gap between the top of the visible rectangle and the face's top edge.
constexpr float kFaceDrop = 20.0f;
const dk::Color3B kRed(255, 0, 0);
const dk::Color3B kGreen(0, 255, 0);

dk::Sprite* frameSprite(const char* frame) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) dk::log("XJNodeTimer: sprite frame \"%s\" is not loaded", frame);
    return sprite;
}

void playEffect(const char* name) { XJSoundManager::getInstance()->playEffect(name, false, 1.0f, 1.0f); }

}  // namespace

XJNodeTimer* XJNodeTimer::create() {
    auto* timer = new (std::nothrow) XJNodeTimer();
    if (!timer) return nullptr;
    if (!timer->init()) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

XJNodeTimer::~XJNodeTimer() = default;

// Zero-pads to four digits and puts ':' before the last two: 1234 gives "12:34", 5 gives "00:05",
// 12345 gives "123:45".
std::string XJNodeTimer::formatTime(int hundredths) {
    // The clock never shows a negative time, whatever was stored.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", hundredths < 0 ? 0 : hundredths);
    std::string text(digits);
    text.insert(text.size() - 2, 1, ':');
    return text;
}

void XJNodeTimer::initWithModel(const XJFieldModel& field) {
    // time_ counts hundredths of a second: a maxTime of 60 gives 6000.
    time_ = field.maxTime * 100;

    face_ = frameSprite(kFaceFrame);
    if (face_) {
        face_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
        // Hangs kFaceDrop below the top centre, anchored at its top middle.
        face_->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getTop()) - dk::Vec2(0.0f, kFaceDrop));
    }

    timeLabel_ = dk::Label::createWithFontFile("00:00", XJUtilities::getFontFile(), kTimeFontSize);
    if (timeLabel_) {
        timeLabel_->setAlignment(dk::TextHAlignment::LEFT, dk::TextVAlignment::TOP);
        timeLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        timeLabel_->setTextColor(dk::Color4B::WHITE);
        // Measured on "00:00", so the time stays put while its digits change.
        if (face_) {
            const dk::Size faceSize = face_->getContentSize();
            // Left-anchored at the face's centre minus half the width of "00:00", so the text
            // keeps its left edge as the digits change.
            timeLabel_->setPosition(faceSize.width / 2.0f - timeLabel_->getContentSize().width / 2.0f,
                                    faceSize.height / 2.0f);
        }
    }
    // Shows the starting time at once; a maxTime of 1 to 5 s also pulses here.
    updateLabel();

    // resetBonusLabel only needs face_'s position, which is already set, so the face need not be
    // added first.
    initBonusLabel();
    if (face_) {
        addChild(face_);
        if (timeLabel_) face_->addChild(timeLabel_, 1);
    } else if (timeLabel_) {
        // Without its face the time still shows where the face would be.
        timeLabel_->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getTop()) -
                                dk::Vec2(timeLabel_->getContentSize().width / 2.0f, kFaceDrop + 32.0f));
        addChild(timeLabel_, 1);
    }
    initCountdownNode();
    initTimeUpSprite();
}

void XJNodeTimer::tick() {
    // Stops at zero, so ticks after time up leave the clock at "00:00".
    if (time_ <= 0) return;
    --time_;
    updateLabel();
}

void XJNodeTimer::updateLabel() {
    if (timeLabel_) timeLabel_->setString(formatTime(time_));
    // 5, 4, 3, 2 and 1 s left pulse red with a beep; since tick steps one hundredth at a time,
    // each value is met once on the way down.
    if (time_ == 100 || time_ == 200 || time_ == 300 || time_ == 400 || time_ == 500) pulse(kRed, true);
}

// Running actions are stopped and scale and colour reset first, so a pulse over a pulse starts
// again from scale 1 and white instead of stacking.
void XJNodeTimer::pulse(const dk::Color3B& colour, bool withSound) {
    if (face_) {
        face_->stopAllActions();
        face_->setScale(1.0f);
        // The face swells to 1.25 and back in 0.4 s while the label tints to `colour` and back
        // over the same time.
        face_->runAction(
            dk::Sequence::create(dk::ScaleTo::create(0.2f, 1.25f), dk::ScaleTo::create(0.2f, 1.0f), nullptr));
    }
    if (timeLabel_) {
        timeLabel_->stopAllActions();
        timeLabel_->setColor(dk::Color3B::WHITE);
        timeLabel_->runAction(dk::Sequence::create(dk::TintTo::create(0.2f, colour),
                                                   dk::TintTo::create(0.2f, dk::Color3B::WHITE), nullptr));
    }
    if (withSound) playEffect("peep01");
}

void XJNodeTimer::initBonusLabel() {
    bonusLabel_ = dk::Label::createWithFontFile("+5", XJUtilities::getFontFile(), kBonusFontSize);
    if (!bonusLabel_) return;
    bonusLabel_->setTextColor(dk::Color4B::BLACK);
    bonusLabel_->enableOutline(dk::Color4B(0, 255, 0, 255), 2);
    bonusLabel_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    resetBonusLabel();
    addChild(bonusLabel_);
}

void XJNodeTimer::resetBonusLabel() {
    if (!bonusLabel_) return;
    bonusLabel_->stopAllActions();
    bonusLabel_->setVisible(false);
    // Rests one label height below the face's anchor point, hidden until a clean shot.
    const dk::Vec2 face = face_ ? face_->getPosition()
                                : XJUtilities::subtractVisibleOrigin(VisibleRect::getTop()) - dk::Vec2(0, kFaceDrop);
    bonusLabel_->setPosition(face.x, face.y - bonusLabel_->getContentSize().height);
}

void XJNodeTimer::initCountdownNode() {
    countdown_ = dk::Node::create();
    if (!countdown_) return;
    countdown_->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter()));

    dk::Sprite* circle = frameSprite(kCircleFrame);
    if (circle) {
        // Circle and airscrew start at scale 0 and pop in when initCountdownTimer runs; the
        // airscrew spins half a turn every 2 s from now on.
        circle->setScale(0.0f);
        countdown_->addChild(circle, 0, kCircleTag);
    }
    if (dk::Sprite* airscrew = frameSprite(kAirscrewFrame)) {
        airscrew->setScale(0.0f);
        airscrew->runAction(dk::RepeatForever::create(dk::RotateBy::create(2.0f, -180.0f)));
        countdown_->addChild(airscrew, 0, kAirscrewTag);
    }

    // Clips to 95% of the circle so the digits stay inside its rim; without the circle picture the
    // clip is 220 x 0.95 = 209 points across.
    const dk::Size clipSize = (circle ? circle->getContentSize() : dk::Size(220.0f, 220.0f)) * 0.95f;
    const dk::Vec2 clipCentre(clipSize.width / 2.0f, clipSize.height / 2.0f);
    dk::ClippingNode* clipper = dk::ClippingNode::create();
    if (clipper) {
        clipper->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        clipper->setContentSize(clipSize);
        if (dk::DrawNode* stencil = dk::DrawNode::create()) {
            // A filled circle of the clip's half-width at its centre; only what lies inside it
            // shows.
            stencil->drawSolidCircle(clipCentre, clipSize.width / 2.0f, 0.0f, 100, 1.0f, 1.0f,
                                     dk::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
            clipper->setStencil(stencil);
        }
        countdown_->addChild(clipper, 0, kClipperTag);
        // Made in the order 3, 2, 1, 0, so digits_[0] is the 3 and the last entry the 0; each
        // starts kDigitRise above the clip's centre.
        for (int n = 3; n >= 0; --n) {
            const std::string frame = "cdt0" + std::to_string(n) + ".png";
            dk::Sprite* digit = frameSprite(frame.c_str());
            if (!digit) continue;
            digit->setPosition(clipCentre + dk::Vec2(0.0f, kDigitRise));
            clipper->addChild(digit);
            digits_.push_back(digit);
        }
    }
    addChild(countdown_);
}

void XJNodeTimer::initTimeUpSprite() {
    timeUp_ = frameSprite(kTimeUpFrame);
    if (!timeUp_) return;
    timeUp_->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter()));
    timeUp_->setVisible(false);
    addChild(timeUp_);
}

void XJNodeTimer::hideTimeUp() {
    if (timeUp_) timeUp_->setVisible(false);
}

void XJNodeTimer::popChild(int tag, float delay, float duration, float scale, float period) {
    // Found by tag, so only the pictures that loaded take part; a missing child is skipped.
    dk::Node* child = countdown_ ? countdown_->getChildByTag(tag) : nullptr;
    if (!child) return;
    child->runAction(dk::Sequence::create(dk::DelayTime::create(delay),
                                          dk::EaseElasticOut::create(dk::ScaleTo::create(duration, scale), period),
                                          nullptr));
}

void XJNodeTimer::initCountdownTimer(std::function<void()> callback) {
    countdownCallback_ = std::move(callback);
    popChild(kCircleTag, 0.5f, 0.5f, 1.0f, 0.7f);
    popChild(kAirscrewTag, 0.65f, 0.5f, 1.0f, 0.6f);
    // Counts the arrivals still to come; the start callback waits for this to reach zero.
    digitsLeft_ = static_cast<int>(digits_.size());
    if (digitsLeft_ == 0) {
        // Without the digit pictures the match still starts when the last digit would arrive.
        digitsLeft_ = 1;
        runAction(dk::Sequence::create(dk::DelayTime::create(kLastDigitArrival),
                                       dk::CallFunc::create([this] { onCountdownDigit(); }), nullptr));
        return;
    }
    // Digit i waits i + 1.15 s, drops kDigitRise into the centre in 0.55 s, reports its arrival,
    // and 0.25 s later drops out below, except the last one, which stays; with four digits the
    // arrivals fall at 1.7, 2.7, 3.7 and 4.7 s.
    for (std::size_t i = 0; i < digits_.size(); ++i) {
        const bool last = i + 1 == digits_.size();
        const dk::Vec2 out = last ? dk::Vec2(0.0f, 0.0f) : dk::Vec2(0.0f, -kDigitRise);
        digits_[i]->runAction(
            dk::Sequence::create(dk::DelayTime::create(static_cast<float>(i) + 1.15f),
                                 dk::EaseInOut::create(dk::MoveBy::create(0.55f, dk::Vec2(0.0f, -kDigitRise)), 3.0f),
                                 dk::CallFunc::create([this] { onCountdownDigit(); }), dk::DelayTime::create(0.25f),
                                 dk::EaseInOut::create(dk::MoveBy::create(0.55f, out), 3.0f), nullptr));
    }
}

// Each arrival beeps; the last one whistles, runs the start callback and hides the countdown.
void XJNodeTimer::onCountdownDigit() {
    --digitsLeft_;
    const bool last = digitsLeft_ == 0;
    if (last) {
        // exchange empties countdownCallback_ before the call, so the callback runs at most once
        // per countdown.
        if (auto start = std::exchange(countdownCallback_, nullptr)) start();
        hideCDTimer();
    }
    playEffect(last ? "whistle" : "peep01");
}

void XJNodeTimer::hideCDTimer() {
    if (!countdown_) return;
    // The airscrew, circle and clip shrink to nothing by 0.6, 0.7 and 0.45 s; the removal below
    // waits until 0.7 s.
    popChild(kAirscrewTag, 0.1f, 0.5f, 0.0f, 0.6f);
    popChild(kCircleTag, 0.2f, 0.5f, 0.0f, 0.7f);
    popChild(kClipperTag, 0.2f, 0.25f, 0.0f, 0.7f);
    // Run by the clock itself, so it cannot outlive it.
    runAction(dk::Sequence::create(dk::DelayTime::create(0.7f), dk::CallFunc::create([this] {
                                       // A second hideCDTimer queues a second removal, which finds
                                       // countdown_ already null.
                                       if (!countdown_) return;
                                       // Emptied with the node, so digits_ holds no pointers to
                                       // removed sprites.
                                       digits_.clear();
                                       countdown_->removeAllChildren(true);
                                       countdown_->removeFromParent(true);
                                       countdown_ = nullptr;
                                   }),
                                   nullptr));
}

void XJNodeTimer::runCleanShotAnim(int seconds) {
    if (bonusLabel_) {
        // The string changes before resetBonusLabel so the new text's height sets the rest
        // position.
        bonusLabel_->setString("+" + std::to_string(seconds));
        resetBonusLabel();
        const dk::Vec2 target = bonusLabel_->getPosition() - dk::Vec2(0.0f, bonusLabel_->getContentSize().width / 2.0f);
        bonusLabel_->setOpacity(0);
        bonusLabel_->setVisible(true);
        dk::Label* label = bonusLabel_;
        // Moves down by half the label's width in 0.2 s, waits 0.5 s, then goes back to rest and
        // hides.
        bonusLabel_->runAction(dk::Sequence::create(dk::EaseOut::create(dk::MoveTo::create(0.2f, target), 3.0f),
                                                    dk::DelayTime::create(0.5f),
                                                    dk::CallFunc::create([this] { resetBonusLabel(); }), nullptr));
        // A second action on the same label, so the fade-in runs alongside the move.
        label->runAction(dk::EaseOut::create(dk::FadeIn::create(0.2f), 3.0f));
    }
    // A green pulse without a beep; the swish below is the sound.
    pulse(kGreen, false);
    // Redraws the time; on a whole second from 5 down to 1 this also starts a red pulse that
    // replaces the green one.
    updateLabel();
    playEffect("swish");
}
