// A peer's handshake is taken up only from another player of the match, while players are gathered,
// into a free place, for the level searched, with a playable model and ball; the alias comes cleaned.
#include "game/flow/XJHandshakeCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "tests/game/flow/CatalogueConfiguration.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RecordingMultiplayerMatch.h"
#include "varko/utils/Json.h"

namespace {

class XJHandshakeCheckTest : public ::testing::Test {
public:
    // Also run again by table tests between their cases: everything a case may change starts afresh.
    void SetUp() override {
        // Both are reset to their defaults before they are filled in. The table test calls SetUp
        // again between its cases, so a case that cleared gathering or added a third player must
        // not carry over into the next case.
        request = XJMultiplayerRequest{};
        situation = XJHandshakeCheck::Situation{};
        request.level = 1;
        request.group = "amateur";
        request.allowBot = true;
        situation.matchPlayerIds = {"peer", "me"};
        situation.localId = "me";
        situation.gathering = true;
        // The situation keeps a pointer to this fixture's own request. A test that changes request
        // afterwards, as the level test does with autoMatch, is therefore seen by the next accept
        // call without building a new situation.
        situation.request = &request;
    }

    // What a peer of this program sends: its player of the searched level and its own match model.
    XJMessageHandshake peerHandshake() const {
        XJMessageHandshake handshake;
        // These are arbitrary numbers. The first test checks that they come back unchanged.
        handshake.random1 = 4711;
        handshake.random2 = 99;
        handshake.player = std::make_shared<XJPlayerModel>();
        // The playerId deliberately differs from every id in the match, because the sender is
        // passed to accept separately.
        handshake.player->playerId = "whatever it says";
        handshake.player->alias = "Ana";
        handshake.player->level = 1;
        // The last ball of the catalogue is used here, while the per-ball test goes through all of
        // them.
        handshake.player->ball = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().back()->body);
        XJGameConfiguration config;
        config.fieldItem = XJGameItemCatalog::getFields().front();
        auto context = config.createGameContext();
        // This is an EXPECT rather than an ASSERT because the function returns a value. If no
        // context is built, the model stays default and the test's own accept call reports why.
        EXPECT_NE(context, nullptr);
        if (context) handshake.model = context->model;
        return handshake;
    }

    // Every call goes through the fixture's situation and always passes a why pointer, so each
    // refusal can be streamed or checked for a reason.
    bool accept(const std::shared_ptr<rapidjson::Document>& document, const std::string& sender,
                XJMessageHandshake& out, std::string& why) const {
        return XJHandshakeCheck::accept(document, sender, situation, out, &why);
    }

    // As a member, it keeps the resource search path in place for the whole test. That covers the
    // catalogue and createGameContext calls inside peerHandshake too.
    matchtest::ScopedSearchPaths paths{{matchtest::resDir()}};
    XJMultiplayerRequest request;
    XJHandshakeCheck::Situation situation;
};

TEST_F(XJHandshakeCheckTest, TakesUpAPeerOfTheMatchWithItsOwnNumbersAndModel) {
    const XJMessageHandshake sent = peerHandshake();
    XJMessageHandshake read;
    std::string why;
    ASSERT_TRUE(accept(sent.toJson(), "peer", read, why)) << why;
    EXPECT_EQ(read.random1, 4711);
    EXPECT_EQ(read.random2, 99);
    ASSERT_TRUE(read.player);
    EXPECT_EQ(read.player->alias, "Ana");
    EXPECT_EQ(read.model.field.key, sent.model.field.key);
}

// Every field and challenge of the catalogue, with each ball, as the game builds it and sends it: the
// handshake written as text, read back as the peer's game reads it.
TEST_F(XJHandshakeCheckTest, TakesUpEveryFieldAndChallengeOfTheGameWithEachBallAsSent) {
    // This counts field-and-ball pairs. The bound at the end means the loops cannot pass with
    // empty catalogue lists.
    int taken = 0;
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& item : *list) {
            XJGameConfiguration config = flowtest::catalogueConfiguration(item);
            for (const auto& ball : XJGameItemCatalog::getBalls()) {
                SCOPED_TRACE(item->key + " with " + ball->image);
                const auto context = config.createGameContext();
                ASSERT_NE(context, nullptr);
                XJMessageHandshake sent = peerHandshake();
                sent.model = context->model;
                sent.player->ball = std::make_shared<XJBodyModel>(ball->body);
                // The handshake is written as text and parsed into a fresh document, so the check
                // sees only what survives serialisation, as a peer's game would.
                const std::string text = varko::jsonToString(*sent.toJson());
                auto document = XJMessage::createDocument();
                document->Parse(text.data(), text.size());
                // A parse error here would be a writer fault, not a refusal, so it stops this
                // pair.
                ASSERT_FALSE(document->HasParseError());
                XJMessageHandshake read;
                std::string why;
                EXPECT_TRUE(accept(document, "peer", read, why)) << why;
                EXPECT_EQ(read.model.field.key, item->key);
                ++taken;
            }
        }
    }
    // There must be more than 120 pairs, for example more than 20 items with 6 balls each.
    EXPECT_GT(taken, 20 * 6);
}

TEST_F(XJHandshakeCheckTest, DropsHandshakesFromTheWrongSenderAtTheWrongTimeOrForAnotherMatch) {
    struct Case {
        const char* name;
        std::string sender;
        // The change gets both the fixture and the message, so a case can alter the situation,
        // such as gathering or the match ids, as well as the handshake.
        std::function<void(XJHandshakeCheckTest&, XJMessageHandshake&)> change;
    };
    const Case cases[] = {
        {"sender not in the match", "stranger", [](auto&, auto&) {}},
        {"no sender", "", [](auto&, auto&) {}},
        {"the local player's own id", "me", [](auto&, auto&) {}},
        {"the game has started", "peer", [](XJHandshakeCheckTest& t, auto&) { t.situation.gathering = false; }},
        {"a third remote player in a match for two", "peer",
         [](XJHandshakeCheckTest& t, auto&) {
             // The match now lists three ids, and one remote record is already counted. By the
             // case name, that leaves no free place for the peer.
             t.situation.matchPlayerIds.push_back("third");
             t.situation.remoteRecords = 1;
         }},
        {"level 2 against a search of level 1", "peer", [](auto&, XJMessageHandshake& h) { h.player->level = 2; }},
        {"ptm 0 model", "peer", [](auto&, XJMessageHandshake& h) { h.model.ptm = 0; }},
        {"a field without its hoop", "peer", [](auto&, XJMessageHandshake& h) { h.model.staticBodies.clear(); }},
        {"a field whose hoop is not where the game has it", "peer",
         [](auto&, XJMessageHandshake& h) { h.model.staticBodies[0].x = 0; }},
        {"a ball this game does not have", "peer",
         [](auto&, XJMessageHandshake& h) { h.player->ball->image = "x.png"; }},
        {"no player", "peer", [](auto&, XJMessageHandshake& h) { h.player.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs before each case and peerHandshake after it, so every change applies to fresh
        // state and a fresh message.
        SetUp();
        XJMessageHandshake sent = peerHandshake();
        c.change(*this, sent);
        XJMessageHandshake read;
        std::string why;
        EXPECT_FALSE(accept(sent.toJson(), c.sender, read, why)) << why;
        // A refusal must come with a reason, not just a false result.
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(XJHandshakeCheckTest, DropsDocumentsThatAreNotAReadableHandshake) {
    // Each text is valid JSON. The first has msg 101, and the rest have msg 100 with a member of
    // the wrong JSON type, a model given as an array, or neither player nor model.
    const char* texts[] = {
        R"({"msg":101})",
        R"({"msg":100,"r1":"one"})",
        R"({"msg":100,"player":{"pid":"p","pal":7}})",
        R"({"msg":100,"model":[]})",
        R"({"msg":100})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto document = XJMessage::createDocument();
        document->Parse(text);
        // This makes sure the refusal comes from the check and not from a malformed literal.
        ASSERT_FALSE(document->HasParseError());
        XJMessageHandshake read;
        std::string why;
        EXPECT_FALSE(accept(document, "peer", read, why));
    }
}

TEST_F(XJHandshakeCheckTest, LevelMattersOnlyForAProgrammaticSearch) {
    XJMessageHandshake sent = peerHandshake();
    sent.player->level = 0;
    XJMessageHandshake read;
    std::string why;
    // A peer at level 0 is refused against the request's searched level 1.
    EXPECT_FALSE(accept(sent.toJson(), "peer", read, why));

    request.autoMatch = false;  // friends through the matchmaker screen
    // The same message is taken up once autoMatch is off. The change is read through
    // situation.request.
    EXPECT_TRUE(accept(sent.toJson(), "peer", read, why)) << why;

    request.autoMatch = true;
    request.level = 0;
    // With an invitation set and a request level of 0, a level-1 peer is taken up.
    request.invitation = std::make_shared<dk::test::RecordingMultiplayerMatch>("me");
    sent.player->level = 1;  // the inviter searched a level; the invited player did not
    EXPECT_TRUE(accept(sent.toJson(), "peer", read, why)) << why;
}

TEST_F(XJHandshakeCheckTest, CutsALongAliasWithControlCharactersTo32CleanBytes) {
    XJMessageHandshake sent = peerHandshake();
    std::string alias;
    while (alias.size() < 200) alias += "\xC3\xA9\x07\n\x1B[31m";
    sent.player->alias = alias;
    XJMessageHandshake read;
    std::string why;
    ASSERT_TRUE(accept(sent.toJson(), "peer", read, why)) << why;
    const std::string& got = read.player->alias;
    // Up to 3 bytes under the limit are allowed, so the cut can fall before a multi-byte sequence
    // instead of splitting it.
    EXPECT_LE(got.size(), XJPlayerModel::kMaxAliasBytes);
    EXPECT_GE(got.size(), XJPlayerModel::kMaxAliasBytes - 3);
    for (unsigned char c : got) EXPECT_FALSE(c < 0x20 || c == 0x7F) << int(c);
    // The control bytes are dropped, not replaced, which leaves 6 clean bytes per chunk. With the
    // 32 of the test's name, that is five whole chunks (30 bytes) plus the next chunk's two-byte
    // sequence.
    EXPECT_EQ(got.rfind("\xC3\xA9[31m", 0), 0u) << got;
    // Never a lead byte without its continuation at the cut.
    const unsigned char last = static_cast<unsigned char>(got.back());
    // A byte of 0xC0 or more starts a multi-byte sequence, so it must never be the last byte kept.
    EXPECT_FALSE(last >= 0xC0);
}

}  // namespace
