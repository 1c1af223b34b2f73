// A peer's model that the handshake check takes up is played: built for real on the offscreen
// context, as the online flow adopts it, its match puts every ball on the visible court. The peer
// sends the game's own field with its hoop moved over and past the whole range the game's numbers
// allow, and, in a window narrower than the court, every field and challenge of the catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/GLView.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/flow/CatalogueConfiguration.h"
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

    // Plays the model as the online flow adopts it and places 40 balls: the first of those off the
    // visible court (in layout points), and how many were.
    int ballsOffTheVisibleCourt(const XJMatchModel& model, dk::Vec2& first) {
        auto context = std::make_shared<XJGameContext>();
        context->model = model;
        context->players = {player("me", XJPlayerKind::local)};
        controller_ = std::make_unique<XJGameController>();
        EXPECT_NO_THROW(controller_->init(context));
        const auto me = controller_->getLocalPlayer();
        EXPECT_TRUE(me && me->getBallIndicator());
        if (!me || !me->getBallIndicator()) return -1;
        const dk::Size visible = VisibleRect::getRect().size;
        int offCourt = 0;
        for (int i = 0; i < 40; ++i) {
            const dk::Vec2 at = me->placeNextBall();  // layout points
            if (at.x < 0.0f || at.x > visible.width || at.y < 0.0f || at.y > visible.height) {
                if (offCourt++ == 0) first = at;
            }
        }
        controller_.reset();
        return offCourt;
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
    dk::Vec2 ownHoop;
    for (const auto& body : own->model.staticBodies) {
        if (body.key == "SBBasketHoop") ownHoop = dk::Vec2(body.x, body.y);
    }

    // Layout points: the court is 1500 x 750; the game's numbers allow half a court around it. Of
    // all these only the field's own hoop is taken up.
    std::vector<dk::Vec2> hoops = {ownHoop};
    for (float x : {-750.0f, -1.0f, 0.0f, 700.0f, 1400.0f, 1401.0f, 2250.0f}) {
        for (float y : {-375.0f, 99.0f, 100.0f, 420.0f, 750.0f, 751.0f, 1125.0f}) hoops.emplace_back(x, y);
    }
    int played = 0;
    for (const dk::Vec2& hoop : hoops) {
        SCOPED_TRACE("hoop at (" + std::to_string(hoop.x) + ", " + std::to_string(hoop.y) + ")");
        XJMessageHandshake sent;
        sent.player = player("peer", XJPlayerKind::remote);
        sent.model = own->model;
        for (auto& body : sent.model.staticBodies) {
            if (body.key == "SBBasketHoop") {
                body.x = hoop.x;
                body.y = hoop.y;
            }
        }
        XJMessageHandshake read;
        std::string why;
        if (!XJHandshakeCheck::accept(sent.toJson(), "peer", situation_, read, &why)) continue;
        ++played;
        EXPECT_EQ(hoop, ownHoop);
        dk::Vec2 first;
        EXPECT_EQ(ballsOffTheVisibleCourt(read.model, first), 0)
            << "of 40 balls; the first at (" << first.x << ", " << first.y << ")";
    }
    EXPECT_EQ(played, 1);
}

// The window is resizable and the game crops the court's sides to fill it: at 16:9 the visible court
// is 1333 points wide. The game's own hoops keep their balls on it there, every field and challenge
// of the catalogue as a peer sends it; a hoop at the right of the marker's reach, which the numbers
// allow, would put them past its right edge and is refused.
TEST_F(PeerModelPlayed, InAWindowNarrowerThanTheCourtOnlyTheGamesOwnHoopsAreTakenUp) {
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    _view->setFrameSize(1920.0f, 1080.0f);
    _view->setDesignResolutionSize(1500.0f, 750.0f, dk::ResolutionPolicy::NO_BORDER);
    ASSERT_NEAR(VisibleRect::getRect().size.width, 1333.3f, 0.1f);
    loadFieldSheets({"street_f", "jupiter_f", "storm_f"});
    ASSERT_FALSE(HasFatalFailure());

    int taken = 0;
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            SCOPED_TRACE(item->key);
            XJGameConfiguration config = flowtest::catalogueConfiguration(item);
            const auto own = config.createGameContext();
            ASSERT_TRUE(own);
            XJMessageHandshake sent;
            sent.player = player("peer", XJPlayerKind::remote);
            sent.model = own->model;
            XJMessageHandshake read;
            std::string why;
            ASSERT_TRUE(XJHandshakeCheck::accept(sent.toJson(), "peer", situation_, read, &why)) << why;
            ++taken;
            dk::Vec2 first;
            EXPECT_EQ(ballsOffTheVisibleCourt(read.model, first), 0)
                << "of 40 balls; the first at (" << first.x << ", " << first.y << ")";

            if (item->key != "mp_classic") continue;
            for (auto& body : sent.model.staticBodies) {
                if (body.key == "SBBasketHoop") body.x = 1400.0f;
            }
            if (XJHandshakeCheck::accept(sent.toJson(), "peer", situation_, read, &why)) {
                const int off = ballsOffTheVisibleCourt(read.model, first);
                ADD_FAILURE() << "a hoop at x 1400 is taken up: " << off << " of 40 balls past the visible court "
                              << VisibleRect::getRect().size.width << " wide, the first at (" << first.x << ", "
                              << first.y << ")";
            }
            EXPECT_EQ(why.find("model: sBodies[0].dx"), 0u) << why;
        }
    }
    EXPECT_GT(taken, 20);
}

}  // namespace
