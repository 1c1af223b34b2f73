// The match handler's parts that need no screen: online documents on their way to the players'
// match wrappers (decoded from the wire, only to players with a wrapper, nothing without a context),
// the player models built from a setup, the keyed timers, and the alive token that keeps them from
// reaching a handler that is gone.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/flow/handlers/XJMatchHandler.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemBody.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/match/online/XJMultiplayerMatchDelegate.h"
#include "game/match/world/XJGameContext.h"
#include "tests/support/RecordingMultiplayerMatch.h"

namespace {

// Records each delivered document's integer "msg" and its sender in arrival order, so a test can
// check which documents reached a wrapper, how many times and in what order.
class RecordingDelegate : public XJMultiplayerMatchDelegate {
public:
    void onMessage(XJMultiplayerMatch*, const std::shared_ptr<rapidjson::Document>& document,
                   const std::string& senderId) override {
        senders.push_back(senderId);
        messages.push_back((*document)["msg"].GetInt());
    }
    std::vector<std::string> senders;
    std::vector<int> messages;
};

// Builds a new heap document {"msg": type}; it is shared, so one instance can be handed to every
// wrapper in the list.
std::shared_ptr<rapidjson::Document> message(int type) {
    auto document = std::make_shared<rapidjson::Document>();
    document->SetObject();
    document->AddMember("msg", type, document->GetAllocator());
    return document;
}

// A player model with a started wrapper that tells `delegate` what reaches it.
std::shared_ptr<XJPlayerModel> wrappedPlayer(RecordingDelegate* delegate) {
    auto player = std::make_shared<XJPlayerModel>();
    // Unlike the sender in the decoding test, this wrapper is built over no underlying match; here
    // it only passes documents on to its delegate.
    player->match = std::make_shared<XJMultiplayerMatch>(nullptr);
    player->match->setDelegate(delegate);
    player->match->start();
    return player;
}

void runScheduler(float seconds) {
    dk::Scheduler* scheduler = dk::Director::getInstance()->getScheduler();
    for (float t = 0.0f; t < seconds; t += 1.0f / 64.0f) scheduler->update(1.0f / 64.0f);
}

class MatchHandler : public ::testing::Test {
protected:
    // Each test gets a fresh default configuration, which the handler it builds shares.
    std::shared_ptr<XJGameConfiguration> configuration = std::make_shared<XJGameConfiguration>();
};

// The list holds a wrapped player, a player without a match, a null slot and a second wrapped
// player. Only the two wrapped players may receive the document, in list order, and the two other
// entries must be passed over without a crash.
TEST_F(MatchHandler, DocumentsReachOnlyPlayersWithAWrapperInListOrder) {
    XJMatchHandler handler(configuration);
    RecordingDelegate first, second;
    handler.context = std::make_shared<XJGameContext>();
    handler.context->players = {wrappedPlayer(&first), std::make_shared<XJPlayerModel>(), nullptr,
                                wrappedPlayer(&second)};

    // The sender id is expected to arrive at the delegates unchanged.
    handler.onMessage(message(3), "peer");
    EXPECT_EQ(first.messages, std::vector<int>{3});
    EXPECT_EQ(second.messages, std::vector<int>{3});
    EXPECT_EQ(first.senders, std::vector<std::string>{"peer"});
}

// With no context the dispatch has nowhere to go. Once a context exists, a null document must
// still not reach the delegate.
TEST_F(MatchHandler, ADocumentWithoutAContextIsIgnored) {
    XJMatchHandler handler(configuration);
    handler.dispatchMessage(message(1), "peer");  // nothing to deliver to, and no crash
    handler.context = std::make_shared<XJGameContext>();
    RecordingDelegate delegate;
    handler.context->players = {wrappedPlayer(&delegate)};
    handler.dispatchMessage(nullptr, "peer");
    EXPECT_TRUE(delegate.messages.empty());
}

// A real wrapper encodes a document over a recording transport, and the exact recorded bytes are
// then fed to the handler, so the test covers the encode and decode round trip.
TEST_F(MatchHandler, ReceivedBytesAreDecodedBeforeTheyReachThePlayers) {
    // What a peer's wrapper sends is what the handler hears.
    auto wire = std::make_shared<dk::test::RecordingMultiplayerMatch>();
    XJMultiplayerMatch sender(wire);
    sender.send(message(1));
    ASSERT_EQ(wire->sends.size(), 1u);

    XJMatchHandler handler(configuration);
    RecordingDelegate delegate;
    handler.context = std::make_shared<XJGameContext>();
    handler.context->players = {wrappedPlayer(&delegate)};
    handler.onDataReceived(wire.get(), wire->sends[0].data, "peer");
    EXPECT_EQ(delegate.messages, std::vector<int>{1});

    // Bytes that do not decipher are dropped without reaching anyone.
    auto garbage = std::make_shared<varko::multiplayer::MultiplayerMatch::Data>(32, std::uint8_t(7));
    handler.onDataReceived(wire.get(), garbage, "peer");
    // Null data is dropped as well, so the delegate still holds only the one message delivered
    // before.
    handler.onDataReceived(wire.get(), nullptr, "peer");
    EXPECT_EQ(delegate.messages, std::vector<int>{1});
}

// createPlayerModel copies the setup's alias, shot count and ball body into a new model. Changing
// the setup's body afterwards shows that the model's ball is a separate copy.
TEST_F(MatchHandler, APlayerModelTakesTheSetupAndItsOwnCopyOfTheBall) {
    XJMatchHandler handler(configuration);
    XJGameConfiguration::PlayerSetup setup;
    setup.ball = XJGameItemBody::create("ball_x", "ball_x.png");
    setup.ball->body.density = 2.5f;
    setup.alias = "Robo";
    setup.inShots = 3;

    auto model = handler.createPlayerModel(setup);
    ASSERT_NE(model->ball, nullptr);
    EXPECT_EQ(model->alias, "Robo");
    EXPECT_EQ(model->inShots, 3);
    EXPECT_EQ(model->ball->density, 2.5f);
    setup.ball->body.density = 9.0f;
    EXPECT_EQ(model->ball->density, 2.5f) << "a copy, not the catalogue's";
    // The test expects a new model to start as a local player with a score of 0.
    EXPECT_EQ(model->kind, XJPlayerKind::local);
    EXPECT_EQ(model->score, 0);
    // Creating a model does not set the handler's localPlayer.
    EXPECT_EQ(handler.localPlayer, nullptr) << "only the local model is kept";
}

// The mode is written into context->model. Without a context the write is dropped and the getter
// reports local; with a context the test expects 5 to be stored as tutorial.
TEST_F(MatchHandler, TheMatchModeLivesInTheContext) {
    XJMatchHandler handler(configuration);
    handler.setMatchMode(4);  // no context yet: nothing to write
    EXPECT_EQ(handler.getMatchMode(), XJMatchMode::local);
    handler.context = std::make_shared<XJGameContext>();
    handler.setMatchMode(5);
    EXPECT_EQ(handler.context->model.mode, XJMatchMode::tutorial);
}

// Timers are keyed by name, and unscheduling a key before it fires cancels it. Over 36 updates
// (0.5625 s) a 0.1 s interval could fire up to five times, so the check asks for at least 4 rather
// than an exact count.
TEST_F(MatchHandler, TimersRunUntilUnscheduledAndIntervalsRepeat) {
    XJMatchHandler handler(configuration);
    int once = 0, repeated = 0, cancelled = 0;
    handler.timeout(0.1f, "once", [&once] { ++once; });
    handler.interval(0.1f, "again", [&repeated] { ++repeated; });
    handler.timeout(0.1f, "cancelled", [&cancelled] { ++cancelled; });
    handler.unschedule("cancelled");
    runScheduler(0.55f);
    EXPECT_EQ(once, 1);
    EXPECT_GE(repeated, 4);
    EXPECT_EQ(cancelled, 0);
    // After "again" is unscheduled, 20 more updates (0.3125 s) must add no calls.
    handler.unschedule("again");
    const int before = repeated;
    runScheduler(0.3f);
    EXPECT_EQ(repeated, before);
}

// The handler is destroyed while a timeout and an interval are still pending. During the 32
// updates that follow, the alive token must keep both callbacks from running.
TEST_F(MatchHandler, NoTimerReachesAReleasedHandler) {
    int fired = 0;
    auto handler = std::make_unique<XJMatchHandler>(configuration);
    handler->timeout(0.05f, "late", [&fired] { ++fired; });
    handler->interval(0.05f, "tick", [&fired] { ++fired; });
    handler.reset();
    runScheduler(0.5f);
    EXPECT_EQ(fired, 0);
}

}  // namespace
