// The match transport: what goes on the wire, what decoding accepts and refuses, and in what order
// documents reach the delegate.
#include "game/match/online/XJMultiplayerMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/UserDefault.h"
#include "game/match/model/XJGameConfiguration.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/online/XJMultiplayerMatchDelegate.h"
#include "game/match/support/XJMonotonicClock.h"
#include "game/match/world/XJGameContext.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/RecordingMultiplayerMatch.h"
#include "varko/multiplayer/LoopbackMatch.h"
#include "varko/multiplayer/MultiplayerLoopback.h"
#include "varko/multiplayer/MultiplayerMatchListener.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

using Data = XJMultiplayerMatch::Data;
using dk::test::RecordingMultiplayerMatch;
using Received = std::vector<std::pair<std::string, int>>;

// Delegate that records each delivery: sender id and message type as a pair, the document itself,
// the wrapper that called it, and the arrival time that wrapper reports during the call.
class Recorder : public XJMultiplayerMatchDelegate {
public:
    void onMessage(XJMultiplayerMatch* match, const std::shared_ptr<rapidjson::Document>& document,
                   const std::string& senderId) override {
        received.emplace_back(senderId, XJMessage::getType(document));
        documents.push_back(document);
        from = match;
        // Read inside the callback, so a document held before start shows the time it came, and
        // one handed over at once shows the time of that call.
        arrivals.push_back(match->getArrivalMicros());
    }
    Received received;
    std::vector<std::int64_t> arrivals;  // what the wrapper said of each document's arrival
    std::vector<std::shared_ptr<rapidjson::Document>> documents;
    // Overwritten on every call, so it names the wrapper of the latest delivery only.
    XJMultiplayerMatch* from = nullptr;
};

// A bare message of the given type, serialized by XJMessage; type numbers outside the accepted set
// are usable too.
std::shared_ptr<rapidjson::Document> message(int type) { return XJMessage(type).toJson(); }

// One scheduler tick of a sixtieth of a second; work the wrapper posts to the main queue runs
// here, so tests call it before looking at the delegate.
void mainLoopTurn() { dk::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }

// The text enciphered as a peer with `key` would send it.
std::shared_ptr<Data> encrypted(const std::string& text,
                                const std::string& key = XJMultiplayerMatch::kDefaultMessageKey) {
    // On failure the expectation marks the test and nullptr is returned, so a failed encryption
    // shows up as a test failure rather than a crash.
    auto cipher = varko::Cipher::encrypt(text.data(), text.size(), key);
    EXPECT_TRUE(cipher);
    return cipher ? std::make_shared<Data>(*cipher) : nullptr;
}

// A message document of `type` padded with a string member to exactly `length` bytes of text.
std::string paddedText(int type, std::size_t length) {
    // For type 1 the head is 16 characters and the tail 2, so a length of 16,383 gets 16,365 'x'
    // characters; the length must be at least head plus tail.
    const std::string head = "{\"msg\":" + std::to_string(type) + ",\"pad\":\"";
    const std::string tail = "\"}";
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

// Decodes and returns what was written to the standard output meanwhile.
std::pair<std::shared_ptr<rapidjson::Document>, std::string> decodeCapturing(const std::shared_ptr<Data>& data) {
    // Capture starts before decode so any line decode prints is returned with the document; tests
    // tell silent refusals from "Parse error" this way.
    testing::internal::CaptureStdout();
    auto document = XJMultiplayerMatch::decode(data);
    return {document, testing::internal::GetCapturedStdout()};
}

// Sets the message key setting for one test and removes it again.
class ScopedMessageKey {
public:
    // The match was built before this runs in the key test and still uses the new key, so the
    // setting is read at send and decode time, not at construction.
    explicit ScopedMessageKey(const std::string& key) {
        dk::UserDefault::getInstance()->setStringForKey(XJMultiplayerMatch::kMessageKeySetting, key);
    }
    // Deleting the value restores the default key for the rest of the test and for later tests.
    ~ScopedMessageKey() { dk::UserDefault::getInstance()->deleteValueForKey(XJMultiplayerMatch::kMessageKeySetting); }
};

// --- sending ------------------------------------------------------------------------------------

TEST(XJMultiplayerMatchSend, EveryKindGoesOutEncryptedToAllReliablyInBlocksOf16) {
    // The recording platform keeps each send with its target, mode and bytes, and accepts sends
    // unless told otherwise.
    auto platform = std::make_shared<RecordingMultiplayerMatch>();
    XJMultiplayerMatch match(platform);

    XJMessageHandshake handshake;
    handshake.player = std::make_shared<XJPlayerModel>();
    handshake.player->ball = std::make_shared<XJBodyModel>();
    // One document per message kind, plus a bare type 102 and a default XJMessage; each must take
    // the same path to the wire.
    std::vector<std::shared_ptr<rapidjson::Document>> documents = {XJMessagePlayerAction().toJson(),
                                                                   XJMessageScoreSync().toJson(),
                                                                   handshake.toJson(),
                                                                   PWMessagePlayAgain().toJson(),
                                                                   message(102),
                                                                   XJMessage().toJson()};
    // Each document gives exactly one send, in order, so sends are matched to documents by index
    // below.
    for (const auto& document : documents) match.send(document);

    ASSERT_EQ(platform->sends.size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& sent = platform->sends[i];
        EXPECT_TRUE(sent.toAll);
        EXPECT_EQ(sent.mode, varko::multiplayer::MultiplayerMatch::SendDataMode::RELIABLE);
        ASSERT_TRUE(sent.data);
        EXPECT_GT(sent.data->size(), 0u);
        // The size is a whole number of 16-byte blocks and never zero, even for the smallest
        // document.
        EXPECT_EQ(sent.data->size() % 16, 0u);
        // The payload is the cipher text alone: it deciphers to the compact text, nothing around it.
        const auto plain =
            varko::Cipher::decrypt(sent.data->data(), sent.data->size(), XJMultiplayerMatch::kDefaultMessageKey);
        ASSERT_TRUE(plain);
        // Equality with the compact serialization shows no header, length or trailer is added
        // around the text.
        EXPECT_EQ(std::string(plain->begin(), plain->end()), varko::jsonToString(*documents[i]));
    }
}

TEST(XJMultiplayerMatchSend, NothingWithoutAMatchOrADocumentAndARefusedSendIsSilent) {
    // A wrapper with no platform match takes a send without failing; there is nothing to record.
    XJMultiplayerMatch detached(nullptr);
    detached.send(message(1));

    auto platform = std::make_shared<RecordingMultiplayerMatch>();
    XJMultiplayerMatch match(platform);
    // A null document reaches the platform not at all.
    match.send(nullptr);
    EXPECT_TRUE(platform->sends.empty());

    // The platform now refuses; the count going from zero to one shows one attempt and no retry.
    platform->accept = false;
    match.send(message(101));
    EXPECT_EQ(platform->sends.size(), 1u);
}

TEST(XJMultiplayerMatchKey, TheDefaultIsTwelvePrintableCharactersAndTheSettingReplacesIt) {
    const std::string defaultKey = XJMultiplayerMatch::kDefaultMessageKey;
    ASSERT_EQ(defaultKey.size(), 12u);
    // Cast to unsigned char because std::isprint on a negative char is undefined.
    for (char c : defaultKey) EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << c;

    auto platform = std::make_shared<RecordingMultiplayerMatch>();
    XJMultiplayerMatch match(platform);
    {
        ScopedMessageKey key("another-key!");
        match.send(message(1));
        ASSERT_EQ(platform->sends.size(), 1u);
        const auto& sent = platform->sends.back().data;
        // Under the setting the bytes decipher with the new key and not with the default one
        // passed explicitly.
        EXPECT_TRUE(varko::Cipher::decrypt(sent->data(), sent->size(), "another-key!"));
        EXPECT_EQ(XJMultiplayerMatch::decode(sent, defaultKey), nullptr);
        // Both ends read the same setting.
        EXPECT_EQ(XJMessage::getType(XJMultiplayerMatch::decode(sent)), 1);
    }
    // Without the setting the default key is used again.
    match.send(message(3));
    // Outside the scope the setting is gone, so this send deciphers with the default key.
    EXPECT_EQ(XJMessage::getType(XJMultiplayerMatch::decode(platform->sends.back().data, defaultKey)), 3);
}

// --- decoding -----------------------------------------------------------------------------------

TEST(XJMultiplayerMatchDecode, AMessageComesBackAsTheDocumentSent) {
    auto platform = std::make_shared<RecordingMultiplayerMatch>();
    XJMultiplayerMatch match(platform);
    XJMessagePlayerAction action;
    // Non-default values, so a round trip that lost fields would show up in the comparisons below.
    action.playerStates = {XJPlayerScoreState{50}};
    action.action.releaseX = 0.1f;
    action.action.final = true;
    match.send(action.toJson());
    ASSERT_EQ(platform->sends.size(), 1u);

    const auto [document, output] = decodeCapturing(platform->sends.front().data);
    ASSERT_TRUE(document);
    // A successful decode prints nothing.
    EXPECT_EQ(output, "");
    EXPECT_EQ(varko::jsonToString(*document), varko::jsonToString(*action.toJson()));
    // The decoded document's allocator grows in whole chunks of kPoolChunkBytes.
    EXPECT_EQ(document->GetAllocator().Capacity() % XJMessage::kPoolChunkBytes, 0u);
    XJMessagePlayerAction back;
    ASSERT_TRUE(back.fromJson(document));
    // Exact float equality: 0.1f survives being written as text and read back.
    EXPECT_EQ(back.action.releaseX, 0.1f);
    EXPECT_TRUE(back.action.final);
}

TEST(XJMultiplayerMatchDecode, BytesThatDoNotDecipherGiveNothingAndSayNothing) {
    // Sixteen fixed bytes; the assertion below checks they fail to decipher, so the loop does not
    // rest on chance.
    const std::vector<std::uint8_t> noise = {0x3a, 0x91, 0x5c, 0x07, 0xee, 0x42, 0x18, 0xb3,
                                             0x6d, 0x29, 0xf0, 0x84, 0x11, 0xc7, 0x5e, 0x9a};
    const auto bytes = std::make_shared<Data>(noise);
    // Sixteen bytes whose padding is wrong under the key (most such blocks).
    ASSERT_FALSE(varko::Cipher::decrypt(bytes->data(), bytes->size(), XJMultiplayerMatch::kDefaultMessageKey));

    // Inputs: the failing block, valid cipher text under another 12-character key, empty data, a
    // null pointer, and seven bytes that are not a whole block; each fails before any JSON is read
    // and prints nothing.
    for (const auto& data : {bytes, encrypted(R"({"msg":1})", "some-other-k"), std::make_shared<Data>(),
                             std::shared_ptr<Data>(), std::make_shared<Data>(noise.begin(), noise.begin() + 7)}) {
        const auto [document, output] = decodeCapturing(data);
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(output, "");
    }
}

TEST(XJMultiplayerMatchDecode, TextThatIsNotJsonSaysParseError) {
    // Each text deciphers fine but is not a JSON document: unclosed object, trailing text,
    // trailing comma, empty text, and non-text bytes; the parse failure prints one "Parse error"
    // line.
    for (const char* text : {"{", R"({"msg":1} trailing)", R"({"msg":1,})", "", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        const auto [document, output] = decodeCapturing(encrypted(text));
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(output, "Parse error\n");
    }
}

TEST(XJMultiplayerMatchDecode, UnknownOrMalformedMsgIsDropped) {
    // Type 0 marks a case decode must drop.
    struct Case {
        const char* text;
        int type;  // 0: dropped
    };
    for (const Case& c : {
             // Accepted are integer msg values 1, 3, 100, 101 and 102; a string, a 1.0, an unknown
             // 7, no msg member, an array root and a scalar root are dropped, and unlike parse
             // errors nothing is printed.
             Case{R"({"msg":1})", 1},
             Case{R"({"msg":3})", 3},
             Case{R"({"msg":100})", 100},
             Case{R"({"msg":101})", 101},
             Case{R"({"msg":102})", 102},
             Case{R"({"msg":"1"})", 0},
             Case{R"({"msg":1.0})", 0},
             Case{R"({"msg":7})", 0},
             Case{R"({"action":{}})", 0},
             Case{R"([{"msg":1}])", 0},
             Case{R"(1)", 0},
         }) {
        SCOPED_TRACE(c.text);
        const auto [document, output] = decodeCapturing(encrypted(c.text));
        EXPECT_EQ(output, "");
        if (c.type == 0) {
            EXPECT_EQ(document, nullptr);
        } else {
            ASSERT_TRUE(document);
            EXPECT_EQ(XJMessage::getType(document), c.type);
        }
    }
}

TEST(XJMultiplayerMatchDecode, NumbersWithLongMantissasAndExtremeExponentsAreSafe) {
    const std::string longMantissa =
        "5510000000000000000000.0000000003341925163223477222" + std::string(200, '0') + "E-518";
    for (const std::string& number : {longMantissa, std::string("1") + std::string(300, '0'), std::string("1e-99999"),
                                      std::string("0.") + std::string(5000, '1')}) {
        SCOPED_TRACE(number.substr(0, 40));
        const auto document = XJMultiplayerMatch::decode(encrypted(R"({"msg":1,"action":{"brpx":)" + number + "}}"));
        ASSERT_TRUE(document);
        XJMessagePlayerAction action;
        // A release point beyond what a float holds is refused rather than read as an infinity.
        EXPECT_EQ(action.fromJson(document), number.size() != 301);
    }
    // Too big for a double: not JSON this program reads.
    EXPECT_EQ(decodeCapturing(encrypted(R"({"msg":1,"x":1e400})")).second, "Parse error\n");
}

TEST(XJMultiplayerMatchDecode, PayloadsAbove16KiBAreDroppedBeforeDeciphering) {
    const std::size_t cap = XJMultiplayerMatch::kMaxPayloadBytes;
    // The limit is 16 KiB of cipher text, checked on the received size.
    ASSERT_EQ(cap, 16384u);
    // 16,383 bytes of text encrypt to exactly 16 KiB: still read.
    const auto atCap = encrypted(paddedText(1, cap - 1));
    ASSERT_EQ(atCap->size(), cap);
    EXPECT_EQ(XJMessage::getType(XJMultiplayerMatch::decode(atCap)), 1);

    // One block more is refused with one line that says why, although it deciphers to valid JSON
    // (a handshake whose model has grown past the limit, say).
    const auto over = encrypted(paddedText(1, cap));
    ASSERT_EQ(over->size(), cap + 16);
    const auto [refused, said] = decodeCapturing(over);
    EXPECT_EQ(refused, nullptr);
    // The line gives the received size and the limit.
    EXPECT_EQ(said, "Message of 16400 bytes dropped: above the limit of 16384\n");

    // 20 KiB that decipher to something other than JSON: no "Parse error", so nothing was deciphered.
    const auto big = encrypted(std::string(20 * 1024, '{'));
    const auto [none, line] = decodeCapturing(big);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(line.find("Parse error"), std::string::npos) << line;
    EXPECT_NE(line.find("above the limit"), std::string::npos) << line;
}

TEST(XJMultiplayerMatchDecode, NestingDeeperThan16IsRefused) {
    // The root object is level 1: 15 arrays inside it make 16 levels.
    auto nested = [](int arrays) {
        return R"({"msg":1,"x":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
    };
    EXPECT_EQ(XJMessage::getType(XJMultiplayerMatch::decode(encrypted(nested(15)))), 1);
    // A thousand levels fail the same way as seventeen, with one parse error line.
    for (int arrays : {16, 1000}) {
        SCOPED_TRACE(arrays);
        const auto [document, output] = decodeCapturing(encrypted(nested(arrays)));
        EXPECT_EQ(document, nullptr);
        EXPECT_EQ(output, "Parse error\n");
    }
    // Objects count as arrays do.
    std::string objects = R"({"msg":1)";
    // Each piece opens one object, so 16 of them plus the root make 17 levels, closed by 17
    // braces.
    for (int i = 0; i < 16; ++i) objects += R"(,"o":{"p":1)";
    objects += std::string(17, '}');
    EXPECT_EQ(decodeCapturing(encrypted(objects)).first, nullptr);
}

TEST(XJMultiplayerMatchDecode, EveryShippedFieldsHandshakeFitsTheLimits) {
    // Points resource lookup at the shipped resources for this test so the catalog loads real
    // items.
    matchtest::ScopedSearchPaths paths({matchtest::resDir()});
    std::vector<std::shared_ptr<XJGameItemField>> fields = XJGameItemCatalog::getFields();
    const auto& challenges = XJGameItemCatalog::getChallenges();
    // Challenges are appended so both kinds of field are checked.
    fields.insert(fields.end(), challenges.begin(), challenges.end());
    ASSERT_FALSE(fields.empty());
    for (const auto& field : fields) {
        SCOPED_TRACE(field->key);
        XJGameConfiguration config;
        config.fieldItem = field;
        // Extra obstacles and catalog obstacle items make the model larger than a bare field
        // would.
        config.extraObstacles = true;
        config.obstacleItems = XJGameItemCatalog::getObstacles(1, 10);
        const auto context = config.createGameContext();
        ASSERT_TRUE(context);
        XJMessageHandshake handshake;
        handshake.model = context->model;
        handshake.player = std::make_shared<XJPlayerModel>();
        // A 64-character id and an alias of the maximum byte length push the player part toward
        // its largest size.
        handshake.player->playerId = std::string(64, 'G');
        handshake.player->alias = std::string(XJPlayerModel::kMaxAliasBytes, 'A');
        handshake.player->ball = std::make_shared<XJBodyModel>(XJGameItemCatalog::getBalls().front()->body);

        auto platform = std::make_shared<RecordingMultiplayerMatch>();
        XJMultiplayerMatch(platform).send(handshake.toJson());
        ASSERT_EQ(platform->sends.size(), 1u);
        // A non-null result means the payload stayed under 16 KiB, nesting under 17 levels and
        // every number parsed.
        const auto document = XJMultiplayerMatch::decode(platform->sends.front().data);
        ASSERT_TRUE(document);
        // Read back, the peer holds the same handshake (its floats narrowed from the doubles sent).
        XJMessageHandshake back;
        ASSERT_TRUE(back.fromJson(document));
        // Both sides go through toJson, so equal text means the values survived narrowing to
        // float.
        EXPECT_EQ(varko::jsonToString(*back.toJson()), varko::jsonToString(*handshake.toJson()));
    }
}

// --- holding and delivering ---------------------------------------------------------------------

TEST(XJMultiplayerMatchDeliver, DocumentsBeforeStartArriveAfterItInOrderOnALaterTurn) {
    // No platform match is needed; deliver and start work on the wrapper alone.
    auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
    Recorder delegate;
    match->setDelegate(&delegate);
    match->deliver(message(1), "a");
    match->deliver(message(3), "b");
    match->deliver(message(1), "c");
    // Before start every delivered document is held, none handed over.
    EXPECT_EQ(match->getPendingCount(), 3u);
    EXPECT_TRUE(delegate.received.empty());

    // start empties the held queue into a task posted to the main queue, so the count is zero at
    // once but the delegate is called only on the next turn.
    match->start();
    // Posted to the main queue, not handed over inside start.
    EXPECT_TRUE(delegate.received.empty());
    EXPECT_EQ(match->getPendingCount(), 0u);
    mainLoopTurn();
    // Held documents come out in the order they arrived, each with its own sender.
    EXPECT_EQ(delegate.received, (Received{{"a", 1}, {"b", 3}, {"c", 1}}));
    // The delegate is given the wrapper that delivered.
    EXPECT_EQ(delegate.from, match.get());
}

TEST(XJMultiplayerMatchDeliver, WhatIsHeldBeforeStartIsBoundedByCountAndBytes) {
    Recorder delegate;
    {
        auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
        match->setDelegate(&delegate);
        testing::internal::CaptureStdout();
        // One hundred more than the held limit; the extras are dropped.
        for (std::size_t i = 0; i < XJMultiplayerMatch::kMaxPendingMessages + 100; ++i) match->deliver(message(1), "a");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(match->getPendingCount(), XJMultiplayerMatch::kMaxPendingMessages);
        // Dropping prints one line for the whole wait, not one per dropped document.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line for the whole wait: " << out;
        EXPECT_NE(out.find("dropped"), std::string::npos) << out;

        // The held ones still arrive, and after start nothing is held or dropped.
        match->start();
        mainLoopTurn();
        EXPECT_EQ(delegate.received.size(), XJMultiplayerMatch::kMaxPendingMessages);
        // After stop a new wait begins, and delivered documents are held again.
        match->stop();
        match->deliver(message(3), "b");
        EXPECT_EQ(match->getPendingCount(), 1u) << "a new wait holds again";
    }
    {
        // Documents of 32 KiB each: the bytes bound comes first.
        auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
        std::size_t offered = 0;
        testing::internal::CaptureStdout();
        for (int i = 0; i < 32; ++i) {
            auto document = message(1);
            // Each document carries 32 KiB of padding, so the bytes limit is reached before the
            // count limit.
            document->AddMember("pad", rapidjson::Value(std::string(32 * 1024, 'x').c_str(), document->GetAllocator()),
                                document->GetAllocator());
            // The sum of allocator sizes is what was offered; it must exceed kMaxPendingBytes for
            // the test to mean anything.
            offered += document->GetAllocator().Size();
            match->deliver(document, "a");
        }
        // The drop line is discarded here; only the bounds are checked.
        testing::internal::GetCapturedStdout();
        EXPECT_GT(offered, XJMultiplayerMatch::kMaxPendingBytes);
        EXPECT_LE(match->getPendingBytes(), XJMultiplayerMatch::kMaxPendingBytes);
        EXPECT_GT(match->getPendingCount(), 0u);
        // Some documents are held and some dropped: the bound neither refuses all nor keeps all
        // 32.
        EXPECT_LT(match->getPendingCount(), 32u);
    }
}

TEST(XJMultiplayerMatchDeliver, EveryDocumentReachesTheDelegateInArrivalOrderWithTheTimeItCame) {
    std::int64_t now = 5'000'000;
    // The injected clock returns now; the guard below resets it at scope exit, even if an
    // assertion returns early.
    XJMonotonicClock::set([&now] { return now; });
    struct Restore {
        ~Restore() { XJMonotonicClock::set(nullptr); }
    } restore;
    auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
    Recorder delegate;
    match->setDelegate(&delegate);
    // Arrives at 5,000,000; the second at 9,000,000, and start runs at 10,000,000.
    match->deliver(message(1), "first");
    now += 4'000'000;
    match->deliver(message(1), "second");
    now += 1'000'000;
    match->start();
    // One that comes while the held ones are still on their way goes behind them, not ahead.
    now += 1'000;
    // Arrives at 10,001,000 while the posted replay has not run yet, so it is queued behind the
    // held ones rather than handed over.
    match->deliver(message(3), "during");
    EXPECT_TRUE(delegate.received.empty());
    now += 1'000;
    mainLoopTurn();
    EXPECT_EQ(delegate.received, (Received{{"first", 1}, {"second", 1}, {"during", 3}}));
    // Held ones keep the time they came, not the time they were handed over.
    EXPECT_EQ(delegate.arrivals, (std::vector<std::int64_t>{5'000'000, 9'000'000, 10'001'000}));

    now += 1'000;
    // Started and nothing in flight, so this one goes to the delegate inside deliver, stamped
    // 10,003,000.
    match->deliver(message(1), "after");
    EXPECT_EQ(delegate.received.back(), (std::pair<std::string, int>{"after", 1})) << "handed over at once";
    EXPECT_EQ(delegate.arrivals.back(), 10'003'000);
}

TEST(XJMultiplayerMatchDeliver, AfterStopDocumentsWaitForTheNextStart) {
    auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
    Recorder delegate;
    match->setDelegate(&delegate);
    match->start();
    match->stop();
    EXPECT_FALSE(match->isStarted());
    // A stopped wrapper holds again, and a turn hands nothing over.
    match->deliver(message(1), "them");
    mainLoopTurn();
    EXPECT_TRUE(delegate.received.empty());
    EXPECT_EQ(match->getPendingCount(), 1u);

    // A replay that finds the wrapper stopped again is queued again, not lost.
    match->start();
    match->stop();
    mainLoopTurn();
    EXPECT_TRUE(delegate.received.empty());
    EXPECT_EQ(match->getPendingCount(), 1u);

    match->start();
    mainLoopTurn();
    EXPECT_EQ(delegate.received, (Received{{"them", 1}}));

    // Stopped while held ones are on their way: they wait again ahead of one that comes later.
    match->stop();
    match->deliver(message(1), "first");
    match->start();
    match->stop();
    match->deliver(message(3), "later");
    EXPECT_EQ(match->getPendingCount(), 2u);
    match->start();
    mainLoopTurn();
    EXPECT_EQ(delegate.received, (Received{{"them", 1}, {"first", 1}, {"later", 3}}));
}

TEST(XJMultiplayerMatchDeliver, StartedWithoutADelegateDropsWhatItIsGiven) {
    auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
    match->start();
    // Started with no delegate, documents, and a null one, are dropped rather than held.
    match->deliver(message(1), "them");
    match->deliver(nullptr, "them");
    EXPECT_EQ(match->getPendingCount(), 0u);
    Recorder delegate;
    // A delegate set afterwards receives nothing, since nothing was kept.
    match->setDelegate(&delegate);
    mainLoopTurn();
    EXPECT_TRUE(delegate.received.empty());
}

TEST(XJMultiplayerMatchDeliver, AReplayOutlivingItsWrapperDoesNothing) {
    Recorder delegate;
    {
        auto match = std::make_shared<XJMultiplayerMatch>(nullptr);
        match->setDelegate(&delegate);
        // The held document is posted by start, then the wrapper is destroyed before the turn that
        // would run the replay.
        match->deliver(message(1), "them");
        match->start();
    }
    // The replay runs after the wrapper is gone and reaches no delegate.
    mainLoopTurn();
    EXPECT_TRUE(delegate.received.empty());
}

// --- over the in-process loopback ---------------------------------------------------------------

// What the match handler does with received bytes: decode them and deliver them to the wrapper.
class DecodingListener : public varko::multiplayer::MultiplayerMatchListener {
public:
    explicit DecodingListener(XJMultiplayerMatch& wrapper) : wrapper_(wrapper) {}
    void onDataReceived(varko::multiplayer::MultiplayerMatch*, const std::shared_ptr<Data>& data,
                        const std::string& fromPlayerID) override {
        // Data that fails to decode is dropped here; only decoded documents reach deliver.
        if (auto document = XJMultiplayerMatch::decode(data)) wrapper_.deliver(document, fromPlayerID);
    }
    void onPlayerStateChanged(varko::multiplayer::MultiplayerMatch*, const std::string&, int) override {}
    void matchFailed(varko::multiplayer::MultiplayerMatch*, const varko::multiplayer::MultiplayerError&) override {}

private:
    // A reference, so the wrapper must outlive the listener's registration; the test removes
    // listeners before both go out of scope.
    XJMultiplayerMatch& wrapper_;
};

TEST(XJMultiplayerMatchLoopback, AThrowReachesThePeerAndEchoesToTheSender) {
    auto first = varko::multiplayer::MultiplayerLoopback::create();
    auto second = varko::multiplayer::MultiplayerLoopback::create();
    std::vector<std::shared_ptr<varko::multiplayer::MultiplayerMatch>> found;
    varko::multiplayer::MatchRequest request;
    request.minPlayers = 2;
    request.maxPlayers = 2;
    auto keep = [&found](const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& match,
                         const varko::multiplayer::MultiplayerError&) { found.push_back(match); };
    // Two loopback instances ask for a two-player match; the scheduler is ticked in 10 ms steps,
    // up to 20 times, until both callbacks have fired.
    first->findAutoMatch(request, keep);
    second->findAutoMatch(request, keep);
    for (int i = 0; i < 20 && found.size() < 2; ++i) dk::Director::getInstance()->getScheduler()->update(0.01f);
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found[0] && found[1]);

    auto sender = std::make_shared<XJMultiplayerMatch>(first->getCurrentMatch());
    auto receiver = std::make_shared<XJMultiplayerMatch>(second->getCurrentMatch());
    DecodingListener senderListener(*sender);
    DecodingListener receiverListener(*receiver);
    first->getCurrentMatch()->addListener(&senderListener);
    second->getCurrentMatch()->addListener(&receiverListener);
    // Platform matches and wrappers are started before sending, so nothing is held waiting for
    // start.
    first->getCurrentMatch()->start();
    second->getCurrentMatch()->start();
    Recorder sent;
    Recorder heard;
    sender->setDelegate(&sent);
    receiver->setDelegate(&heard);
    sender->start();
    receiver->start();

    XJMessagePlayerAction action;
    action.action.velocityY = 6.5f;
    sender->send(action.toJson());
    // Three turns give the loopback time to carry the bytes and the wrappers time to hand them
    // over.
    for (int i = 0; i < 3; ++i) mainLoopTurn();

    // Both wrappers receive one document with the first player's id: the receiver from the peer,
    // and the sender from the echo.
    const std::string from = first->getPlayerID();
    EXPECT_EQ(heard.received, (Received{{from, 1}}));
    EXPECT_EQ(sent.received, (Received{{from, 1}}));
    ASSERT_EQ(heard.documents.size(), 1u);
    XJMessagePlayerAction back;
    ASSERT_TRUE(back.fromJson(heard.documents.front()));
    EXPECT_EQ(back.action.velocityY, 6.5f);

    // Listeners are removed before the stack listeners go out of scope.
    first->getCurrentMatch()->removeAllListeners();
    second->getCurrentMatch()->removeAllListeners();
}

}  // namespace
