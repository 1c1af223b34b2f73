// A peer's model that the handshake check takes up is played: built for real on the offscreen
// context, as the online flow adopts it, its match puts every ball on the court. The peer sends the
// game's own field with its hoop moved over and past the whole range the game's numbers allow.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "engine/scene/sprites/Sprite.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchGLTest.h"
#include "tests/game/match/MatchTestResources.h"

namespace {

class PeerModelPlayed : public matchtest::MatchGLTest {
protected:
    void SetUp() override {
        MatchGLTest::SetUp();
        if (HasFatalFailure()) return;
        loadFieldSheets({"classic_f"});
        if (HasFatalFailure()) return;
        // The balls land at random in their area: a replayable source makes every run the same.
        XJUtilities::setRandomSource([engine = std::make_shared<std::mt19937>(91u)] { return (*engine)(); });
        request_.level = 1;
        situation_.matchPlayerIds = {"peer", "me"};
        situation_.localId = "me";
        situation_.gathering = true;
        situation_.request = &request_;
    }
    void TearDown() override {
        XJUtilities::setRandomSource(nullptr);
        MatchGLTest::TearDown();
    }

    static std::shared_ptr<XJPlayerModel> player(const std::string& id, XJPlayerKind kind) {
        auto model = std::make_shared<XJPlayerModel>();
        model->playerId = id;
        model->kind = kind;
        model->level = 1;
        model->ball = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().front()->body);
        return model;
    }

    XJMultiplayerRequest request_;
    XJHandshakeCheck::Situation situation_;
};

TEST_F(PeerModelPlayed, EveryHoopTheCheckTakesUpPutsTheBallsOnTheCourt) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    XJGameConfiguration config;
    config.fieldItem = XJGameItemCatalog::getFields().front();
    const auto own = config.createGameContext();
    ASSERT_TRUE(own);

    // Layout points: the court is 1500 x 750; the game's numbers allow half a court around it.
    const float xs[] = {-750, -1, 0, 700, 1400, 1401, 2250};
    const float ys[] = {-375, 99, 100, 420, 750, 751, 1125};
    int played = 0;
    for (float x : xs) {
        for (float y : ys) {
            SCOPED_TRACE("hoop at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
            XJMessageHandshake sent;
            sent.player = player("peer", XJPlayerKind::remote);
            sent.model = own->model;
            for (auto& body : sent.model.staticBodies) {
                if (body.key == "SBBasketHoop") {
                    body.x = x;
                    body.y = y;
                }
            }
            XJMessageHandshake read;
            std::string why;
            if (!XJHandshakeCheck::accept(sent.toJson(), "peer", situation_, read, &why)) continue;
            ++played;

            auto context = std::make_shared<XJGameContext>();
            context->model = read.model;
            context->players = {player("me", XJPlayerKind::local)};
            controller_ = std::make_unique<XJGameController>();
            ASSERT_NO_THROW(controller_->init(context));
            const auto me = controller_->getLocalPlayer();
            ASSERT_TRUE(me);
            ASSERT_NE(me->getBallIndicator(), nullptr);
            int offCourt = 0;
            dk::Vec2 first;
            for (int i = 0; i < 40; ++i) {
                const dk::Vec2 at = me->placeNextBall();  // layout points
                if (at.x < 0.0f || at.x > 1500.0f || at.y < 0.0f || at.y > 750.0f) {
                    if (offCourt++ == 0) first = at;
                }
            }
            EXPECT_EQ(offCourt, 0) << "of 40 balls; the first at (" << first.x << ", " << first.y << ")";
            controller_.reset();
        }
    }
    // The hoops the aim marker reaches on the court: x 0, 700 and 1400 by y 100, 420 and 750.
    EXPECT_EQ(played, 9);
}

}  // namespace
