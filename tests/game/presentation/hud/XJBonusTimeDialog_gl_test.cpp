// The bonus-time offer on the offscreen context with the build's sheets and fonts, shown on a
// match's head-up layer and driven by frames of a fixed step, touches and the back key, its
// analytics read back from a recording client: the countdown and its number and bar, each way of
// answering, and what reaches the panel after it closed. bonus_offer.png shows the offer over a
// match.
#include "game/presentation/hud/XJBonusTimeDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/text/Label.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/control/XJScoreModel.h"
#include "game/presentation/hud/XJHUD.h"
#include "game/presentation/hud/XJNodeTimer.h"
#include "game/services/Analytics.h"
#include "game/services/AnalyticsClient.h"
#include "tests/game/presentation/hud/HudTest.h"
#include "tests/support/RecordingAnalytics.h"

namespace {

using Lines = std::vector<std::string>;

class BonusOffer : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        if (HasFatalFailure()) return;
        analytics_ = std::make_shared<dk::test::RecordingAnalyticsClient>();
        setAnalyticsClient(analytics_);
    }
    void TearDown() override {
        setAnalyticsClient(nullptr);
        HudTest::TearDown();
    }

    // Made and shown the way the match core does it, on the head-up layer; every answer goes to
    // answers_. The match core's own reference ends here.
    XJBonusTimeDialog* offer(int seconds) {
        auto panel = dk::RefPtr<XJBonusTimeDialog>::adopt(new XJBonusTimeDialog());
        panel->setBonusTime(seconds);
        panel->onContinue = [this] { answers_.push_back("continue"); };
        panel->onDismissed = [this] { answers_.push_back("dismissed"); };
        panel->show(true, host_->hud);
        return panel.get();
    }
    static std::string number(const XJBonusTimeDialog* panel) { return panel->getCountdownLabel()->getString(); }

    std::shared_ptr<dk::test::RecordingAnalyticsClient> analytics_;
    Lines answers_;
};

TEST_F(BonusOffer, WithoutAnswerItCountsDownTenToOneAndDismissesItself) {
    XJBonusTimeDialog* panel = offer(30);
    ASSERT_NE(panel->getHost(), nullptr);
    EXPECT_EQ(panel->getHost()->getParent(), host_->hud);
    EXPECT_EQ(XJDialog::getTopDialog(), panel->getHost());
    ASSERT_NE(panel->getCountdownLabel(), nullptr);
    EXPECT_EQ(number(panel), "10");

    // Every number the player sees, in order, and how long until the offer goes.
    Lines seen{number(panel)};
    double t = 0.0;
    float lastBar = 1.0f;
    dk::RefPtr<XJBonusTimeDialog> keep(panel);  // to look at it after it has gone
    while (answers_.empty() && t < 12.0) {
        tick();
        t += kStep;
        if (number(panel) != seen.back()) seen.push_back(number(panel));
        EXPECT_LE(panel->getBar()->getScaleX(), lastBar) << "the bar only shrinks";
        lastBar = panel->getBar()->getScaleX();
    }
    EXPECT_NEAR(t, 10.0, 0.1);
    EXPECT_EQ(seen, (Lines{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(panel->getBar()->getScaleX(), 0.0f);
    EXPECT_EQ(answers_, Lines{"dismissed"});
    EXPECT_EQ(analytics_->events, Lines{"bonusTime_dismissed"});
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);

    // Closed and faded out: no tick reaches the panel and nothing answers twice.
    const float left = panel->getRemaining();
    run(2.0);
    EXPECT_EQ(panel->getRemaining(), left);
    EXPECT_EQ(panel->getHost(), nullptr) << "faded out and freed";
    EXPECT_EQ(answers_, Lines{"dismissed"});
}

TEST_F(BonusOffer, ContinueAnswersOnlyContinue) {
    XJBonusTimeDialog* panel = offer(30);
    run(1.0);
    ASSERT_NE(panel->getContinueButton(), nullptr);
    tap(centreOf(panel->getContinueButton()));
    EXPECT_EQ(answers_, Lines{"continue"});
    EXPECT_EQ(analytics_->events, Lines{"bonusTime_continue"});
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    // The back key in the same frame finds nothing left to answer.
    backKey();
    run(11.0);
    EXPECT_EQ(answers_, Lines{"continue"});
    EXPECT_EQ(analytics_->events, Lines{"bonusTime_continue"});
}

TEST_F(BonusOffer, EveryOtherWayOutIsADismissal) {
    enum Way { declineButton, backKeyPress, tapOutside };
    for (Way way : {declineButton, backKeyPress, tapOutside}) {
        SCOPED_TRACE(static_cast<int>(way));
        answers_.clear();
        analytics_->events.clear();
        XJBonusTimeDialog* panel = offer(30);
        run(0.5);
        switch (way) {
            case declineButton:
                ASSERT_NE(panel->getDeclineButton(), nullptr);
                tap(centreOf(panel->getDeclineButton()));
                break;
            case backKeyPress:
                backKey();
                break;
            case tapOutside:
                tap(dk::Vec2(20, 20));
                break;
        }
        EXPECT_EQ(answers_, Lines{"dismissed"});
        EXPECT_EQ(analytics_->events, Lines{"bonusTime_dismissed"});
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
        run(0.3);
    }
}

TEST_F(BonusOffer, TheSecondsReadPlusNumberAndMarks) {
    XJBonusTimeDialog* panel = offer(15);
    run(1.0);  // bounced in and turned once
    GUILabel* seconds = panel->getBonusLabel();
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->getString(), "15");
    EXPECT_NEAR(seconds->getScale(), 1.0f, 1e-4f);
    Lines texts;
    std::vector<float> xs;
    for (dk::Node* child : seconds->getChildren()) {
        if (auto* label = dynamic_cast<GUILabel*>(child)) {
            texts.push_back(label->getString());
            xs.push_back(label->getPositionX());
        }
    }
    EXPECT_EQ(texts, (Lines{"+", "''"}));
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_LT(xs[0], 0.0f) << "the plus before the number";
    EXPECT_GT(xs[1], seconds->getContentSize().width) << "the marks after it";
    // Panel layout on the box: bar along the top, number below it, seconds above the buttons.
    const dk::Size box = panel->getHost()->getBox()->getContentSize();
    EXPECT_EQ(panel->getContentSize(), box);
    EXPECT_EQ(panel->getBar()->getPosition(), dk::Vec2(0, box.height));
    EXPECT_EQ(panel->getContinueButton()->getContentSize(), dk::Size(0.35f * box.width, 0.15f * box.height));
    EXPECT_GT(panel->getContinueButton()->getPositionY(), panel->getDeclineButton()->getPositionY());
    EXPECT_EQ(panel->getContinueButton()->getLabel()->getString(), "CONTINUE");
    EXPECT_EQ(panel->getDeclineButton()->getLabel()->getString(), "NOT NOW");
}

TEST_F(BonusOffer, IsDrawnOverTheMatch) {
    addCourt();
    XJHUD* hud = makeHud(XJMatchMode::local, {{"Lucia", XJPlayerKind::local}});
    ASSERT_NE(hud, nullptr);
    game_->getPlayers()[0]->getScoreModel()->setScore(2150);
    hud->updateScores(game_->getPlayers());
    // The clock ran out and its time-up picture stays behind the offer.
    XJNodeTimer* clock = addClock(hud);
    clock->setTime(0);
    clock->updateLabel();
    bool timeUp = false;
    hud->showMatchEnd(XJHUD::kTimeUp, [&] { timeUp = true; });
    run(2.6);
    ASSERT_TRUE(timeUp);
    // The offer opens on the display, as the match core opens it.
    auto panelRef = dk::RefPtr<XJBonusTimeDialog>::adopt(new XJBonusTimeDialog());
    XJBonusTimeDialog* panel = panelRef.get();
    panel->setBonusTime(30);
    panel->show(true, hud);
    panelRef = nullptr;
    run(3.4);
    EXPECT_EQ(number(panel), "7");
    const dk::test::Frame& frame = tick();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("bonus_offer.png"));
    // The bar is the offer's orange, the box around it light grey.
    const dk::Vec2 bar = panel->convertNodeToWorld(dk::Vec2(20, panel->getContentSize().height - 4));
    const dk::test::RGBA orange = pixelAt(frame, bar);
    EXPECT_TRUE(dk::test::near(dk::test::RGBA{orange.r, orange.g, orange.b, 255}, dk::test::RGBA{214, 98, 35, 255}, 6))
        << orange;
}

}  // namespace
