#pragma once
// The match clock of the head-up display: a face at the top of the screen showing the remaining
// time as seconds and hundredths, pulsing red over the last five whole seconds and green with a
// "+5" for a clean shot; the 3-2-1 countdown in a spinning circle before play starts; and the
// time-up picture. The match core ticks it every hundredth of a second.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/scene/Node.h"
#include "game/match/control/XJMatchClock.h"

struct XJFieldModel;
namespace dk {
class Label;
class Sprite;
}

class XJNodeTimer : public XJMatchClock {
public:
    // Children of the countdown node, by tag.
    static constexpr int kCircleTag = 0;
    static constexpr int kAirscrewTag = 1;
    static constexpr int kClipperTag = 2;
    // How far above the circle the digits wait, and how far each move takes them.
    static constexpr float kDigitRise = 350.0f;
    // When the last digit arrives and play starts, in seconds from the countdown's start.
    static constexpr float kLastDigitArrival = 4.7f;

    static XJNodeTimer* create();
    ~XJNodeTimer() override;

    // The field's maximum time, the face, the labels, the countdown and the time-up picture.
    void initWithModel(const XJFieldModel& field) override;
    // Stored without redrawing.
    void setTime(int hundredths) override { time_ = hundredths; }
    int getTime() const override { return time_; }
    // One hundredth less and a redraw, unless the time is already 0.
    void tick() override;
    // Redraws the time; on the last five whole seconds the clock pulses red with "peep01".
    void updateLabel();
    // The face grows and shrinks back while the time tints to `colour` and back to white.
    void pulse(const dk::Color3B& colour, bool withSound);

    // The 3-2-1 countdown; `callback` runs once, as the last digit arrives, before the whistle.
    void initCountdownTimer(std::function<void()> callback) override;
    // Forgets the countdown's callback: a match torn down mid-countdown is not called back.
    void cancelCountdown() override { countdownCallback_ = nullptr; }
    // "+" and the seconds slide out below the clock, which pulses green; "swish" plays.
    void runCleanShotAnim(int seconds) override;

    dk::Sprite* getTimeUpSprite() const { return timeUp_; }
    void hideTimeUp() override;

    // The time as the clock writes it: 9000 -> "90:00", 12550 -> "125:50", 5 -> "00:05".
    static std::string formatTime(int hundredths);

    dk::Sprite* getFace() const { return face_; }
    dk::Label* getTimeLabel() const { return timeLabel_; }
    dk::Label* getBonusLabel() const { return bonusLabel_; }
    // Null once the countdown has finished and gone.
    dk::Node* getCountdownNode() const { return countdown_; }
    const std::vector<dk::Sprite*>& getDigits() const { return digits_; }

private:
    XJNodeTimer() = default;

    void initBonusLabel();
    void resetBonusLabel();
    void initCountdownNode();
    void initTimeUpSprite();
    void popChild(int tag, float delay, float duration, float scale, float period);
    void onCountdownDigit();
    void hideCDTimer();

    int time_ = 0;
    dk::Sprite* face_ = nullptr;  // child
    dk::Label* timeLabel_ = nullptr;  // child of the face
    dk::Label* bonusLabel_ = nullptr;  // child
    dk::Node* countdown_ = nullptr;  // child, until the countdown is over
    std::vector<dk::Sprite*> digits_;  // children of the countdown's clipper
    int digitsLeft_ = 0;
    std::function<void()> countdownCallback_;
    dk::Sprite* timeUp_ = nullptr;  // child
};
