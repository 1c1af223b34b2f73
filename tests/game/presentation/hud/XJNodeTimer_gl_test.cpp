// The match clock on the offscreen context with the build's sheets and fonts, ticked the way the
// match core ticks it and animated by frames of a fixed step, its sounds read back from a recording
// player: the time's text, the red pulses of the last five seconds, the 3-2-1 countdown and its
// hand-over to play, and the clean-shot bonus.
#include "game/presentation/hud/XJNodeTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "game/match/model/XJFieldModel.h"
#include "tests/game/presentation/hud/HudTest.h"

namespace {

using Names = std::vector<std::string>;

// Each clock is added to the HUD host that HudTest provides. The fixture's tick() and run() drive
// its animations, and effects() and count() read the sounds recorded so far.
class Clock : public hudtest::HudTest {
protected:
    // The field model lives only for this call and is handed to initWithModel. maxTime is in
    // seconds while getTime() answers in hundredths, so 90 becomes 9000. After a failed
    // expectation it returns nullptr, so each caller can stop with ASSERT_NE.
    XJNodeTimer* makeClock(int seconds) {
        XJFieldModel field;
        field.maxTime = seconds;
        XJNodeTimer* clock = XJNodeTimer::create();
        EXPECT_NE(clock, nullptr);
        if (!clock) return nullptr;
        clock->initWithModel(field);
        host_->hud->addChild(clock);
        return clock;
    }
    static std::string shown(const XJNodeTimer* clock) { return clock->getTimeLabel()->getString(); }
    // Seconds since the clock's fixed step started, for timing what the frames show.
    double elapsed = 0.0;
    // Only step() advances elapsed, by one kStep per frame, so loops that wait on it measure frame
    // time from the first step. run() and direct ticks of the clock leave it untouched.
    void step() {
        tick();
        elapsed += kStep;
    }
};

TEST_F(Clock, ShowsSecondsColonHundredths) {
    struct Case {
        int hundredths;
        const char* text;
    };
    // Hundredths split into seconds and hundredths, each written with at least two digits: 507 is
    // 5 s and 7 hundredths, so "05:07". 10000 keeps all three digits of its seconds, and a
    // negative time shows as zero.
    for (const Case& c : {Case{9000, "90:00"}, Case{10000, "100:00"}, Case{12550, "125:50"}, Case{507, "05:07"},
                          Case{5, "00:05"}, Case{0, "00:00"}, Case{-40, "00:00"}}) {
        EXPECT_EQ(XJNodeTimer::formatTime(c.hundredths), c.text) << c.hundredths;
    }
    struct Field {
        int seconds;
        const char* text;
    };
    // A fresh clock starts at its field's full time: 100 seconds is 10000 hundredths, shown as
    // "100:00".
    for (const Field& f : {Field{90, "90:00"}, Field{100, "100:00"}}) {
        XJNodeTimer* clock = makeClock(f.seconds);
        ASSERT_NE(clock, nullptr);
        ASSERT_NE(clock->getTimeLabel(), nullptr);
        EXPECT_EQ(clock->getTime(), f.seconds * 100);
        EXPECT_EQ(shown(clock), f.text);
    }
    EXPECT_TRUE(effects().empty());
}

TEST_F(Clock, TheLastFiveWholeSecondsPulseRedWithAPeep) {
    XJNodeTimer* clock = makeClock(6);
    ASSERT_NE(clock, nullptr);
    clock->setTime(551);
    // Each tick of the clock itself takes away one hundredth. 551 becomes 550, which is inside the
    // last six seconds but not on a whole second, so nothing sounds.
    clock->tick();
    EXPECT_EQ(shown(clock), "05:50");
    EXPECT_TRUE(effects().empty()) << "no pulse at 5.50 s";
    clock->setTime(501);
    // 501 ticks down to 500, exactly five whole seconds, which starts the first pulse and its
    // peep.
    clock->tick();
    EXPECT_EQ(shown(clock), "05:00");
    EXPECT_EQ(effects(), Names{"peep01"});
    // Two tenths into the pulse it is at its peak, red and scaled to about 1.25. By 0.45 s it is
    // back to white at scale 1.
    run(0.2);
    const dk::Color3B red = clock->getTimeLabel()->getColor();
    EXPECT_GT(red.r, 240) << "tinted red at the top of the pulse";
    EXPECT_LT(red.g, 40);
    EXPECT_LT(red.b, 40);
    EXPECT_NEAR(clock->getFace()->getScale(), 1.25f, 0.05f);
    run(0.25);
    EXPECT_EQ(clock->getTimeLabel()->getColor(), dk::Color3B::WHITE);
    EXPECT_NEAR(clock->getFace()->getScale(), 1.0f, 0.01f);

    // Down to the end: one peep on each whole second of the last five, none after; the time stays 0.
    for (int i = 0; i < 600; ++i) clock->tick();
    // From 500, the 600 ticks reach zero after 500 and hold it for the last 100. The peeps at 400,
    // 300, 200 and 100 join the one at 500 to make five, and reaching zero adds no sound.
    EXPECT_EQ(clock->getTime(), 0);
    EXPECT_EQ(shown(clock), "00:00");
    EXPECT_EQ(count("peep01"), 5);
    EXPECT_EQ(effects().size(), 5u);
}

TEST_F(Clock, TheCountdownBringsFourDigitsAndStartsPlayBeforeTheWhistle) {
    XJNodeTimer* clock = makeClock(90);
    ASSERT_NE(clock, nullptr);
    ASSERT_EQ(clock->getDigits().size(), 4u);
    Names atStart;
    int starts = 0;
    // The start callback copies the sounds recorded at the moment it runs, so the checks below can
    // tell whether play began before the whistle.
    clock->initCountdownTimer([&] {
        ++starts;
        atStart = effects();
    });
    // The time of each sound, to the frame.
    std::vector<double> soundTimes;
    // Each new sound is stamped with the frame time reached after the step that produced it, so
    // every stamp is accurate to one frame.
    while (elapsed < 6.0) {
        step();
        while (soundTimes.size() < effects().size()) soundTimes.push_back(elapsed);
    }
    EXPECT_EQ(effects(), (Names{"peep01", "peep01", "peep01", "whistle"}));
    ASSERT_EQ(soundTimes.size(), 4u);
    const double arrivals[] = {1.70, 2.70, 3.70, 4.70};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(soundTimes[i], arrivals[i], 2 * kStep) << "digit " << i;
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(atStart, (Names{"peep01", "peep01", "peep01"})) << "play starts before the whistle";
    EXPECT_EQ(clock->getCountdownNode(), nullptr) << "gone 0.7 s after the last digit";
    EXPECT_TRUE(clock->getDigits().empty());
}

TEST_F(Clock, EachDigitRestsInTheCircleAsItArrives) {
    XJNodeTimer* clock = makeClock(90);
    ASSERT_NE(clock, nullptr);
    clock->initCountdownTimer(nullptr);
    const std::vector<dk::Sprite*> digits = clock->getDigits();
    ASSERT_EQ(digits.size(), 4u);
    const float centreY = digits[0]->getParent()->getContentSize().height / 2.0f;
    // A digit that has not moved yet sits kDigitRise above the circle's centre. One that has
    // passed through ends the same distance below it.
    const float waiting = centreY + XJNodeTimer::kDigitRise;
    while (elapsed < 1.75) step();
    EXPECT_NEAR(digits[0]->getPositionY(), centreY, 1.0f) << "the 3 is in";
    EXPECT_NEAR(digits[1]->getPositionY(), waiting, 0.01f) << "the 2 still waits above";
    while (elapsed < 2.75) step();
    EXPECT_NEAR(digits[0]->getPositionY(), centreY - XJNodeTimer::kDigitRise, 1.0f) << "the 3 left below";
    EXPECT_NEAR(digits[1]->getPositionY(), centreY, 1.0f);
    while (elapsed < 5.3) step();
    EXPECT_NEAR(digits[3]->getPositionY(), centreY, 1.0f) << "the last digit stays";
}

TEST_F(Clock, ACleanShotSlidesItsBonusOutAndPulsesGreenWithoutAPeep) {
    XJNodeTimer* clock = makeClock(90);
    ASSERT_NE(clock, nullptr);
    dk::Label* bonus = clock->getBonusLabel();
    ASSERT_NE(bonus, nullptr);
    // The match core adds the time, then asks for the animation.
    clock->setTime(720 + 500);
    // The time already includes the 5 s bonus, 720 + 500 = 1220 hundredths, so the animation only
    // shows it: "12:20" and "+5".
    clock->runCleanShotAnim(5);
    EXPECT_EQ(effects(), Names{"swish"});
    EXPECT_EQ(shown(clock), "12:20");
    EXPECT_EQ(bonus->getString(), "+5");
    EXPECT_TRUE(bonus->isVisible());
    const dk::Vec2 from = bonus->getPosition();
    EXPECT_EQ(from.x, clock->getFace()->getPositionX());
    EXPECT_FLOAT_EQ(from.y, clock->getFace()->getPositionY() - bonus->getContentSize().height);
    run(0.22);
    EXPECT_NEAR(bonus->getPositionY(), from.y - bonus->getContentSize().width / 2.0f, 0.5f) << "slid down";
    EXPECT_EQ(bonus->getOpacity(), 255);
    const dk::Color3B green = clock->getTimeLabel()->getColor();
    EXPECT_GT(green.g, 240);
    EXPECT_LT(green.r, 40);
    run(0.6);
    EXPECT_FALSE(bonus->isVisible()) << "hidden again after its half-second";
    EXPECT_EQ(bonus->getPosition(), from);

    // The red pulses still come on the whole seconds of the last five.
    for (int i = 0; i < 1220; ++i) clock->tick();
    // Counting down from 1220 takes exactly 1220 ticks. The green pulse brought a swish but no
    // peep, so only the five whole-second peeps are added.
    EXPECT_EQ(count("peep01"), 5);
    EXPECT_EQ(clock->getTime(), 0);
}

TEST_F(Clock, TheTimeUpPictureWaitsHiddenAtTheCentre) {
    XJNodeTimer* clock = makeClock(90);
    ASSERT_NE(clock, nullptr);
    dk::Sprite* timeUp = clock->getTimeUpSprite();
    ASSERT_NE(timeUp, nullptr);
    EXPECT_FALSE(timeUp->isVisible());
    timeUp->setVisible(true);
    clock->hideTimeUp();
    EXPECT_FALSE(timeUp->isVisible());
    const dk::Size visible = host_->hud->getContentSize();
    EXPECT_EQ(timeUp->getPosition(), dk::Vec2(visible.width / 2.0f, visible.height / 2.0f));
}

}  // namespace
