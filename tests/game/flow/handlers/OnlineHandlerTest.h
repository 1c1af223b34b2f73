#pragma once
// The online handler's test fixture: the handler menu fixture with a recording multiplayer service,
// the signed-in game center, fake platform matches, a scripted match-event service, peers' handshakes
// and documents delivered the way the platform hands them over, and the scheduler advanced alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/flow/handlers/XJMatchHandlerOnline.h"
#include "game/gui/GUILabel.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "game/presentation/screens/XJVersusScene.h"
#include "game/services/ExternalService.h"
#include "tests/game/flow/handlers/FakeOnlineMatch.h"
#include "tests/game/flow/handlers/HandlerTestSupport.h"
#include "tests/support/RecordingMultiplayerMatch.h"
#include "tests/support/RecordingMultiplayerService.h"
#include "tests/support/ScriptedGameCenter.h"
#include "varko/multiplayer/PeerLogLimiter.h"

namespace onlinetest {

using OnlineState = XJMatchHandlerOnline::OnlineState;
using ExpectedTimeData = XJNetworkUtils::ExpectedTimeData;

// The match-event service as the test answers it.
struct ScriptedEvents {
    std::vector<std::function<void(const ExpectedTimeData&)>> starts;
    std::vector<XJNetworkUtils::Reason> ends;

    XJMatchHandlerOnline::MatchEvents events() {
        XJMatchHandlerOnline::MatchEvents e;
        e.expectedTimeForMatch = [this](const XJMultiplayerRequest&,
                                        const std::function<void(const ExpectedTimeData&)>& callback) {
            starts.push_back(callback);
        };
        e.endMatch = [this](const XJMultiplayerRequest&, XJNetworkUtils::Reason reason) { ends.push_back(reason); };
        return e;
    }
    void answer(int eta, bool allowBot, int maxEta = 0, int maxBotEta = 0, int botEta = 0) {
        ExpectedTimeData data;
        data.eta = eta;
        data.allowBot = allowBot;
        data.maxEta = maxEta;
        data.maxBotEta = maxBotEta;
        data.botEta = botEta;
        ASSERT_FALSE(starts.empty());
        starts.back()(data);
    }
};

// The handler with its substitute's arrival counted.
class CountingOnline : public XJMatchHandlerOnline {
public:
    using XJMatchHandlerOnline::XJMatchHandlerOnline;
    int fallbacks = 0;

protected:
    void fallbackFakeMltplr() override {
        ++fallbacks;
        XJMatchHandlerOnline::fallbackFakeMltplr();
    }
};

class OnlineHandlerTest : public handlertest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        if (HasFatalFailure()) return;
        // What peers of earlier tests said is not held against the peers of this one.
        varko::multiplayer::PeerLogLimiter::shared().clear();
        gameCenter = std::make_unique<dk::test::ScopedGameCenter>();
        service = std::make_shared<dk::test::RecordingMultiplayerService>();
        ExternalService::getInstance()->multiplayerService = service;
        configuration = configurationFor("classic");
        configuration->playerSetup.ball = XJGameItemCatalog::getBalls().front();
    }
    void TearDown() override {
        handler.reset();
        HandlerTest::TearDown();
        ExternalService::getInstance()->multiplayerService = nullptr;
        gameCenter.reset();
    }

    static XJMultiplayerRequest amateur() { return XJGameItemCatalog::getOnlineLevels().front()->request; }

    CountingOnline& start(const XJMultiplayerRequest& request) {
        handler = makeHandler<CountingOnline>(request, configuration);
        handler->matchEvents = web.events();
        handler->run();
        tick();
        return *handler;
    }

    // The platform answers the last search with a match of these players.
    std::shared_ptr<FakeOnlineMatch> found(std::vector<std::string> ids = {"peer", "me"}) {
        auto match = std::make_shared<FakeOnlineMatch>("me", std::move(ids));
        EXPECT_FALSE(service->searches.empty());
        if (!service->searches.empty())
            service->searches.back().callback(match, varko::multiplayer::MultiplayerError{});
        return match;
    }

    // A handshake as this program sends it, from a player who searched the same level.
    XJMessageHandshake peerHandshake(const std::string& alias = "Ana", int level = 1) {
        XJMessageHandshake handshake;
        handshake.random1 = 321;
        handshake.random2 = 654;
        handshake.invited = false;
        handshake.player = std::make_shared<XJPlayerModel>();
        handshake.player->playerId = "claims to be someone";
        handshake.player->alias = alias;
        handshake.player->level = level;
        handshake.player->ball = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().back()->body);
        auto context = configuration->createGameContext();
        EXPECT_NE(context, nullptr);
        if (context) handshake.model = context->model;
        return handshake;
    }

    // The document as the platform hands it over: enciphered, from the sender.
    void deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& sender,
                 varko::multiplayer::MultiplayerMatch* match) {
        auto wire = std::make_shared<dk::test::RecordingMultiplayerMatch>(sender);
        XJMultiplayerMatch(wire).send(document);
        ASSERT_EQ(wire->sends.size(), 1u);
        handler->onDataReceived(match, wire->sends.front().data, sender);
    }

    // How many handshakes the match has sent so far.
    static int handshakesSent(const FakeOnlineMatch& match) {
        int n = 0;
        for (const auto& send : match.sends) {
            auto document = XJMultiplayerMatch::decode(send.data);
            if (XJMessage::getType(document) == XJMessageHandshake::kType) ++n;
        }
        return n;
    }

    // The scheduler alone, a fixed step at a time, for long waits with nothing to look at.
    void advance(double seconds) {
        for (double t = 0.0; t + 1e-9 < seconds; t += kStep) _director->getScheduler()->update(float(kStep));
    }

    XJVersusScene* versus() const { return handler->versusScene; }
    // The countdown's "mm:ss" in seconds; -1 while none is shown.
    int shownSeconds() const {
        GUILabel* label = versus()->getExpectedTimeLabel();
        if (!label) return -1;
        const std::string text = label->getString();
        if (text.size() < 5 || text[text.size() - 3] != ':') return -1;
        return std::stoi(text.substr(text.size() - 5, 2)) * 60 + std::stoi(text.substr(text.size() - 2));
    }

    std::unique_ptr<dk::test::ScopedGameCenter> gameCenter;
    std::shared_ptr<dk::test::RecordingMultiplayerService> service;
    std::shared_ptr<XJGameConfiguration> configuration;
    std::shared_ptr<CountingOnline> handler;
    ScriptedEvents web;
};

}  // namespace onlinetest
