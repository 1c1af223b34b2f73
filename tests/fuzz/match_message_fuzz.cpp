// Arbitrary bytes as a peer's payload through the transport's decoder and every message reader. The
// first byte picks the path: the rest as the payload received; the rest as the plain text, enciphered
// first so that the parser sees it; or the rest put in place of one value of a complete handshake,
// throw or score message, so that the readers see members they know. A decoded document must be an
// object of a known kind; a reader refuses with its message unchanged, or reads what writes and
// reads back the same.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"
#include "game/match/online/XJMultiplayerMatch.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

const std::string kKey = "fuzz-key-12!";

std::string text(const XJMessage& message) { return varko::jsonToString(*message.toJson()); }

// Messages with every member and every kind of world record present.
std::vector<std::shared_ptr<rapidjson::Document>> templates() {
    XJMessageHandshake handshake;
    handshake.player = std::make_shared<XJPlayerModel>();
    handshake.player->ball = std::make_shared<XJBodyModel>();
    handshake.model.definitions["field"] = "classic";
    handshake.model.bodies.push_back(std::make_shared<XJBodyModel>());
    handshake.model.staticBodies.emplace_back();
    handshake.model.obstacles.emplace_back();
    handshake.model.sensors.emplace_back();
    handshake.model.forces.emplace_back();
    handshake.model.edges.emplace_back();
    XJMessagePlayerAction action;
    action.playerStates = {XJPlayerScoreState{1}, XJPlayerScoreState{2}};
    return {handshake.toJson(), action.toJson(), XJMessageScoreSync().toJson()};
}

std::size_t countValues(const rapidjson::Value& value) {
    std::size_t n = 1;
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) n += countValues(member.value);
    } else if (value.IsArray()) {
        for (const auto& element : value.GetArray()) n += countValues(element);
    }
    return n;
}

// The value as compact text, with value number `target` (pre-order) replaced by `fragment`.
void writeReplacing(const rapidjson::Value& value, std::size_t& index, std::size_t target, const std::string& fragment,
                    std::string& out) {
    if (index++ == target) {
        out += fragment;
        return;
    }
    if (value.IsObject()) {
        out += '{';
        bool first = true;
        for (const auto& member : value.GetObject()) {
            if (!first) out += ',';
            first = false;
            out += varko::jsonToString(member.name) + ':';
            writeReplacing(member.value, index, target, fragment, out);
        }
        out += '}';
    } else if (value.IsArray()) {
        out += '[';
        bool first = true;
        for (const auto& element : value.GetArray()) {
            if (!first) out += ',';
            first = false;
            writeReplacing(element, index, target, fragment, out);
        }
        out += ']';
    } else {
        out += varko::jsonToString(value);
    }
}

template <class Message>
void readAction(const std::shared_ptr<rapidjson::Document>& document, const Message& sentinel) {
    Message message = sentinel;
    if (!message.fromJson(document)) {
        if (text(message) != text(sentinel)) std::abort();
        return;
    }
    Message again = sentinel;
    if (!again.fromJson(message.toJson()) || text(again) != text(message)) std::abort();
}

void readHandshake(const std::shared_ptr<rapidjson::Document>& document) {
    XJMessageHandshake handshake;
    handshake.random1 = 17;
    handshake.b = 3;
    handshake.player = std::make_shared<XJPlayerModel>();
    handshake.player->playerId = "sentinel";
    handshake.player->ball = std::make_shared<XJBodyModel>();
    const auto player = handshake.player;
    const std::string before = text(handshake);
    if (!handshake.fromJson(document)) {
        if (handshake.player != player || text(handshake) != before) std::abort();
        return;
    }
    text(handshake);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // "Parse error" lines would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto bases = templates();
    if (size < 3) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    std::shared_ptr<XJMultiplayerMatch::Data> payload;
    const int path = data[0] % 3;
    if (path == 0) {
        payload = std::make_shared<XJMultiplayerMatch::Data>(rest.begin(), rest.end());
    } else {
        std::string plain = rest;
        if (path == 2) {
            const auto& base = *bases[(data[0] / 3) % bases.size()];
            const std::size_t target = (data[1] | (data[2] << 8)) % countValues(base);
            std::size_t index = 0;
            plain.clear();
            writeReplacing(base, index, target, rest, plain);
        }
        const auto cipher = varko::Cipher::encrypt(plain.data(), plain.size(), kKey);
        if (!cipher) std::abort();
        payload = std::make_shared<XJMultiplayerMatch::Data>(*cipher);
    }
    const auto document = XJMultiplayerMatch::decode(payload, kKey);
    if (!document) return 0;
    if (!document->IsObject() || !XJMessage::isKnownType(XJMessage::getType(document))) std::abort();

    XJMessagePlayerAction action;
    action.playerStates = {XJPlayerScoreState{5}, XJPlayerScoreState{6}};
    action.action.releaseX = 1.5f;
    action.action.score = 7;
    action.action.final = true;
    readAction(document, action);
    XJMessageScoreSync score;
    score.action = action.action;
    readAction(document, score);
    readHandshake(document);
    PWMessagePlayAgain playAgain;
    if (!playAgain.fromJson(document)) std::abort();
    setHandshakeEt(0, document);
    if (XJMessage::getType(document) != varko::jsonGetInt(*document, "msg", -1)) std::abort();
    return 0;
}
