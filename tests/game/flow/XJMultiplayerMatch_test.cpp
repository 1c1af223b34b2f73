// The online wrapper without a network: what it keeps, what it holds back and in what order it
// hands documents to its delegate.
#include "game/flow/XJMultiplayerMatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/flow/XJMessage.h"
#include "game/flow/XJMultiplayerMatchDelegate.h"

namespace {

// Records each handover as a (sender id, message type) pair in arrival order, plus the wrapper
// that made it, so one equality check covers both order and origin.
class Recorder : public XJMultiplayerMatchDelegate {
public:
    void onMessage(XJMultiplayerMatch* match, const std::shared_ptr<rapidjson::Document>& document,
                   const std::string& senderId) override {
        received.emplace_back(senderId, XJMessage::getType(document));
        from = match;
    }
    std::vector<std::pair<std::string, int>> received;
    XJMultiplayerMatch* from = nullptr;
};

// Builds the document through XJMessage, so XJMessage::getType in the recorder reads back the same
// type.
std::shared_ptr<rapidjson::Document> message(int type) { return XJMessage(type).toJson(); }

// Runs one sixtieth-of-a-second scheduler update, the turn in which deliveries posted by start and
// send reach the delegate.
void mainLoopTurn() { dk::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }

using Received = std::vector<std::pair<std::string, int>>;

TEST(XJMultiplayerMatch, HoldsDocumentsUntilStartedAndThenPostsThemInOrder) {
    auto match = std::make_shared<XJMultiplayerMatch>("me");
    Recorder delegate;
    match->setDelegate(&delegate);
    match->deliver(message(1), "them");
    match->deliver(message(3), "them");
    // Not started yet, so both documents wait in the pending queue and the delegate has seen
    // nothing.
    EXPECT_EQ(match->getPendingCount(), 2u);
    EXPECT_TRUE(delegate.received.empty());

    match->start();
    // Posted to the main loop, not handed over inside start.
    EXPECT_TRUE(delegate.received.empty());
    // start has already emptied the pending queue, even though the delegate gets nothing until the
    // next turn.
    EXPECT_EQ(match->getPendingCount(), 0u);
    mainLoopTurn();
    EXPECT_EQ(delegate.received, (Received{{"them", 1}, {"them", 3}}));
    EXPECT_EQ(delegate.from, match.get());

    // Started: at once. Stopped: held again.
    match->deliver(message(1), "them");
    // While started, deliver hands the document over at once: the count reaches 3 without a
    // main-loop turn.
    EXPECT_EQ(delegate.received.size(), 3u);
    match->stop();
    match->deliver(message(3), "them");
    mainLoopTurn();
    EXPECT_EQ(delegate.received.size(), 3u);
    // After stop, the document is held again, and a main-loop turn does not release it.
    EXPECT_EQ(match->getPendingCount(), 1u);
}

TEST(XJMultiplayerMatch, SentDocumentsAreKeptAndComeBackFromTheLocalPlayer) {
    auto match = std::make_shared<XJMultiplayerMatch>("me");
    Recorder delegate;
    match->setDelegate(&delegate);
    match->start();
    match->send(message(1));
    // A null document is not kept: only the first send is counted below.
    match->send(nullptr);
    ASSERT_EQ(match->getSentDocuments().size(), 1u);
    EXPECT_EQ(XJMessage::getType(match->getSentDocuments().front()), 1);
    EXPECT_TRUE(delegate.received.empty());
    mainLoopTurn();
    // The sent document comes back after one turn, with the local id "me" given to the constructor
    // as its sender.
    EXPECT_EQ(delegate.received, (Received{{"me", 1}}));

    // Without a delegate a started wrapper drops what it receives.
    match->setDelegate(nullptr);
    match->deliver(message(3), "them");
    EXPECT_EQ(match->getPendingCount(), 0u);
}

// The wrapper is destroyed at the end of the inner block while start's and send's deliveries are
// still posted; the turn after it must reach no delegate.
TEST(XJMultiplayerMatch, APostedDeliveryOutlivingItsWrapperDoesNothing) {
    Recorder delegate;
    {
        auto match = std::make_shared<XJMultiplayerMatch>("me");
        match->setDelegate(&delegate);
        match->deliver(message(1), "them");
        match->start();
        match->send(message(1));
    }
    mainLoopTurn();
    EXPECT_TRUE(delegate.received.empty());
}

}  // namespace
