// The versus screen on the offscreen context with the build's sheets and English texts, scripted
// the way the online flow calls it and run at a fixed 1/64 s: the countdown and its end, a message
// in the middle of it, the opponent's arrival (written as versus.png once his avatar has flipped
// in), a second opponent with no slot left, a searching text too long for the strip, players
// without a picture, and the header's Exit and the back key.
#include "game/presentation/screens/XJVersusScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/gui/GUILabel.h"
#include "game/gui/XJMenuHeader.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJLocalization.h"
#include "game/presentation/screens/XJVersusPlayer.h"
#include "tests/game/presentation/screens/ResultsFixture.h"

namespace {

std::shared_ptr<XJPlayerModel> playerModel(const std::string& alias, XJPlayerKind kind, const char* avatarFrame) {
    auto model = std::make_shared<XJPlayerModel>();
    model->playerId = "G:" + alias;
    model->alias = alias;
    model->kind = kind;
    if (avatarFrame != nullptr) model->setAvatar(dk::Sprite::createWithSpriteFrameName(avatarFrame));
    return model;
}

// The sheet frame the round picture inside an avatar holder shows; empty when there is none.
std::string pictureFrame(dk::Node* holder) {
    std::vector<dk::Node*> todo{holder};
    while (!todo.empty()) {
        dk::Node* node = todo.back();
        todo.pop_back();
        if (node != holder) {
            if (auto* sprite = dynamic_cast<dk::Sprite*>(node)) {
                for (const char* name : {"avatar.png", "undefined.png", "avatarComputer.png"}) {
                    if (sprite->isFrameDisplayed(dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))) {
                        return name;
                    }
                }
            }
        }
        for (dk::Node* child : node->getChildren()) todo.push_back(child);
    }
    return {};
}

class VersusSceneTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        local = playerModel("Lucia", XJPlayerKind::local, "avatarComputer.png");
    }
    void TearDown() override {
        scene = nullptr;
        ScreenTest::TearDown();
    }

    // A local player (with his own picture) and a slot waiting for the opponent, as the flow
    // starts a search.
    XJVersusScene& show(const std::vector<std::shared_ptr<XJPlayerModel>>& models) {
        scene = dk::RefPtr<XJVersusScene>(XJVersusScene::create());
        EXPECT_TRUE(scene);
        scene->setSoundManager(sound.manager.get());
        scene->setLocalPlayerModel(models.empty() ? nullptr : models.front());
        scene->initUI(models);
        scene->setBackCallback([this] { ++backs; });
        _director->replaceScene(scene.get());
        tick();
        return *scene;
    }
    XJVersusScene& showSearch() { return show({local, nullptr}); }

    // The scheduler alone, a fixed step at a time, for long waits with nothing to look at.
    void advance(double seconds) {
        for (double t = 0.0; t + 1e-9 < seconds; t += kStep) _director->getScheduler()->update(float(kStep));
    }

    std::string countdown() const { return scene->getExpectedTimeLabel()->getString(); }
    static bool endsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    std::shared_ptr<XJPlayerModel> local;
    dk::RefPtr<XJVersusScene> scene;
    int backs = 0;
};

TEST_F(VersusSceneTest, TheScreenHasItsHeaderPanelsAndStatusStrip) {
    XJVersusScene& versus = showSearch();
    const dk::Size visible = VisibleRect::getRect().size;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    EXPECT_EQ(analytics->screens, std::vector<std::string>{"screen_versus"});
    EXPECT_EQ(sound.player->callsOf("playMusic").size(), 1u);  // "prematch", at the entrance's end
    EXPECT_NE(sound.player->callsOf("playMusic").at(0).path.find("prematch"), std::string::npos);

    XJMenuHeader* header = versus.getHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getTitleLabel()->getString(), "ONLINE MATCH");
    EXPECT_EQ(header->getBackLabel()->getString(), "< EXIT");
    ASSERT_NE(header->getNextLabel(), nullptr);
    EXPECT_FALSE(header->getNextLabel()->isVisible());
    EXPECT_EQ(header->getPosition(), dk::Vec2(0.0f, visible.height));
    EXPECT_EQ(header->getContentSize(), dk::Size(visible.width, 2.0f * unit));

    ASSERT_EQ(versus.getPlayers().size(), 2u);
    EXPECT_EQ(versus.getPlayers()[0]->getPosition(), dk::Vec2(0.25f * visible.width, 0.5f * visible.height));
    EXPECT_EQ(versus.getPlayers()[1]->getPosition(), dk::Vec2(0.75f * visible.width, 0.5f * visible.height));
    EXPECT_EQ(versus.getPlayers()[0]->getNameLabel()->getString(), "Lucia");
    EXPECT_EQ(versus.getPlayers()[1]->getNameLabel()->getString(), "?");
    EXPECT_EQ(pictureFrame(versus.getPlayers()[0]->getAvatar()), "avatarComputer.png");
    EXPECT_EQ(pictureFrame(versus.getPlayers()[1]->getAvatar()), "undefined.png");

    EXPECT_EQ(versus.getStatusStrip()->getContentSize(), dk::Size(visible.width, 1.5f * unit));
    EXPECT_EQ(versus.getStatusLabel()->getString(), "Loading...");
    versus.showSearching();
    EXPECT_EQ(versus.getStatusLabel()->getString(), "Looking for players...");
}

TEST_F(VersusSceneTest, ExitAndTheBackKeyReachTheBackCallbackAndTheHiddenRightButtonNothing) {
    XJVersusScene& versus = showSearch();
    int playAgains = 0;
    versus.setPlayAgainCallback([&playAgains] { ++playAgains; });
    tap(centreOf(versus.getHeader()->getBackLabel()));
    EXPECT_EQ(backs, 1);
    backKey();
    EXPECT_EQ(backs, 2);
    tap(centreOf(versus.getHeader()->getNextLabel()));
    EXPECT_EQ(playAgains, 0);
}

// Each tick arms the next from inside the scheduler's update, so it fires one frame past the full
// second: the display falls by one a second, a frame later each time.
TEST_F(VersusSceneTest, TheCountdownStartsAtOnceFallsEachSecondAndStaysAtZero) {
    XJVersusScene& versus = showSearch();
    versus.showExpectedTime(75);
    EXPECT_FALSE(versus.getStatusLabel()->isVisible());
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 01:15");
    run(1.0 - kStep);
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 01:15");
    run(2 * kStep);
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 01:14");
    advance(72.0);
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 00:02");
    advance(3.0);
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 00:00");
    advance(3.0);
    EXPECT_EQ(countdown(), "Looking for players. Expected wait: 00:00");
    EXPECT_EQ(versus.getRemainingSeconds(), 0);

    // Centred in the strip.
    GUILabel* label = versus.getExpectedTimeLabel();
    const float strip = versus.getStatusStrip()->getContentSize().width;
    EXPECT_NEAR(label->getPositionX() + label->getContentSize().width / 2.0f, strip / 2.0f, 2.0f);
}

TEST_F(VersusSceneTest, AMessageStopsTheCountdownForGood) {
    XJVersusScene& versus = showSearch();
    versus.showExpectedTime(75);
    run(2.0);
    const std::string shown = countdown();
    const int remaining = versus.getRemainingSeconds();
    versus.showMessage("Opponent found");
    EXPECT_FALSE(versus.getExpectedTimeLabel()->isVisible());
    EXPECT_TRUE(versus.getStatusLabel()->isVisible());
    EXPECT_EQ(versus.getStatusLabel()->getString(), "Opponent found");
    advance(5.0);
    // The tick that was armed found the label hidden and armed nothing more.
    EXPECT_EQ(countdown(), shown);
    EXPECT_EQ(versus.getRemainingSeconds(), remaining);
}

TEST_F(VersusSceneTest, ANewCountdownReplacesTheRunningOne) {
    XJVersusScene& versus = showSearch();
    versus.showExpectedTime(10);
    run(0.5);
    versus.showExpectedTime(75);
    advance(1.0 + 2 * kStep);
    EXPECT_TRUE(endsWith(countdown(), "01:14")) << countdown();
    advance(2.0);
    EXPECT_TRUE(endsWith(countdown(), "01:12")) << countdown();
}

TEST_F(VersusSceneTest, ALongSearchingTextLeavesOnlyTheExpectedTime) {
    ASSERT_TRUE(XJLocalization::getInstance()->loadText(
        R"({"online_searching_players": "Looking for players all over the world, on every court, in every city and on every street where a ball bounces, so please hold on for a little while longer...",
            "online_expected_time": "Expected wait"})"));
    XJVersusScene& versus = showSearch();
    versus.showExpectedTime(75);
    EXPECT_EQ(countdown(), " Expected wait: 01:15");
    run(1.0 + 2 * kStep);
    EXPECT_EQ(countdown(), " Expected wait: 01:14");
    EXPECT_LE(versus.getExpectedTimeLabel()->getContentSize().width,
              0.95f * versus.getStatusStrip()->getContentSize().width + 1.0f);
}

TEST_F(VersusSceneTest, TheOpponentFlipsIntoTheWaitingSlotAndASecondFindsNoSlot) {
    XJVersusScene& versus = showSearch();
    versus.showExpectedTime(40);
    advance(3.0);
    sound.player->calls.clear();
    XJVersusPlayer* slot = versus.getPlayers()[1];
    // Kept by the test, to look at it after it has left.
    dk::RefPtr<dk::Node> waiting(slot->getAvatar());
    versus.setOpponent(playerModel("Rival", XJPlayerKind::remote, nullptr));
    EXPECT_EQ(sound.effects(), std::vector<std::string>{"found"});
    EXPECT_EQ(slot->getModel()->alias, "Rival");
    EXPECT_EQ(slot->getNameLabel()->getString(), "Rival");
    dk::Node* arriving = slot->getAvatar();
    ASSERT_NE(arriving, waiting.get());
    // Without a picture of his own the opponent shows the default one.
    EXPECT_EQ(pictureFrame(arriving), "avatar.png");
    EXPECT_FALSE(arriving->isVisible());

    run(0.25);  // the old avatar turns away
    EXPECT_GT(waiting->getRotation3D().y, 0.0f);
    EXPECT_FALSE(arriving->isVisible());
    run(0.5);  // the new one turns in
    EXPECT_TRUE(arriving->isVisible());
    EXPECT_EQ(waiting->getParent(), nullptr);
    run(0.5);
    EXPECT_NEAR(arriving->getRotation3D().y, 0.0f, 0.01f);

    // The local player and the opponent fill both slots: nobody else is shown.
    sound.player->calls.clear();
    versus.setOpponent(playerModel("Third", XJPlayerKind::remote, nullptr));
    EXPECT_TRUE(sound.effects().empty());
    EXPECT_EQ(versus.getPlayers()[0]->getModel(), local);
    EXPECT_EQ(slot->getModel()->alias, "Rival");
    EXPECT_EQ(slot->getAvatar(), arriving);

    versus.showMessage("Starting the game...");
    run(0.2);
    EXPECT_TRUE(tick().writePng("versus.png"));
}

TEST_F(VersusSceneTest, APlayerWithoutAPictureShowsTheDefaultAvatar) {
    XJVersusScene& versus = show({playerModel("Lucia", XJPlayerKind::local, nullptr), nullptr});
    EXPECT_EQ(pictureFrame(versus.getPlayers()[0]->getAvatar()), "avatar.png");
    EXPECT_EQ(pictureFrame(XJVersusPlayer::makeAvatar(nullptr)), "undefined.png");
}

}  // namespace
