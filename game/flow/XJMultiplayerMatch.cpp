#include "game/flow/XJMultiplayerMatch.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "engine/core/base/Log.h"
#include "engine/core/files/UserDefault.h"
#include "game/flow/XJMessage.h"
#include "game/flow/XJMultiplayerMatchDelegate.h"
#include "game/match/support/XJUtilities.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

namespace {

// Hands the reader's events to the document and refuses nesting deeper than the limit, so a peer's
// text can neither exhaust the stack nor build an absurd tree.
class DepthLimitedHandler {
public:
    DepthLimitedHandler(rapidjson::Document& document, int maxDepth) : document_(document), maxDepth_(maxDepth) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(str, length, copy);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy) { return document_.String(str, length, copy); }
    bool StartObject() { return enter() && document_.StartObject(); }
    bool Key(const char* str, rapidjson::SizeType length, bool copy) { return document_.Key(str, length, copy); }
    bool EndObject(rapidjson::SizeType count) {
        --depth_;
        return document_.EndObject(count);
    }
    bool StartArray() { return enter() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType count) {
        --depth_;
        return document_.EndArray(count);
    }

private:
    bool enter() { return ++depth_ <= maxDepth_; }

    rapidjson::Document& document_;
    int maxDepth_;
    int depth_ = 0;
};

// Parses the whole text into the document (iteratively, never recursing); false when it is not
// JSON or nests too deeply. The document is then left null.
bool parseLimited(const std::string& text, rapidjson::Document& document, int maxDepth) {
    bool ok = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthLimitedHandler handler(target, maxDepth);
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        rapidjson::Reader reader;
        // Not kParseFullPrecisionFlag: its number reader in this RapidJSON overruns a table on long
        // mantissas. Every number of a message is a float or an integer, which the normal reader
        // returns exactly once narrowed.
        ok = !reader.Parse<rapidjson::kParseIterativeFlag>(input, handler).IsError();
        return ok;
    };
    document.Populate(generate);
    if (!ok) document.SetNull();
    return ok;
}

}  // namespace

XJMultiplayerMatch::XJMultiplayerMatch(std::shared_ptr<varko::multiplayer::MultiplayerMatch> match)
    : match_(std::move(match)) {}

std::string XJMultiplayerMatch::messageKey() {
    return dk::UserDefault::getInstance()->getStringForKey(kMessageKeySetting, kDefaultMessageKey);
}

void XJMultiplayerMatch::send(const std::shared_ptr<rapidjson::Document>& document) {
    if (!match_ || !document) return;
    const std::string text = varko::jsonToString(*document);
    const auto cipher = varko::Cipher::encrypt(text.data(), text.size(), messageKey());
    if (!cipher) return;
    sendBytes(*cipher);
}

void XJMultiplayerMatch::sendBytes(const Data& bytes) {
    auto data = std::make_shared<Data>(bytes);
    match_->sendDataToAllPlayers(data, varko::multiplayer::MultiplayerMatch::SendDataMode::RELIABLE);
}

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decode(const std::shared_ptr<Data>& data) {
    return decode(data, messageKey());
}

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decode(const std::shared_ptr<Data>& data,
                                                                const std::string& key) {
    // The size is checked before any work is spent on the bytes.
    if (!data || data->empty() || data->size() > kMaxPayloadBytes) return nullptr;
    const auto plain = varko::Cipher::decrypt(data->data(), data->size(), key);
    if (!plain) return nullptr;
    const std::string text(plain->begin(), plain->end());
    auto document = XJMessage::createDocument();
    if (!parseLimited(text, *document, kMaxDepth)) {
        dk::log("Parse error");
        return nullptr;
    }
    if (!XJMessage::isKnownType(XJMessage::getType(document))) return nullptr;
    return document;
}

void XJMultiplayerMatch::deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) {
    if (!document) return;
    if (!started_) {
        pendingMessages_.emplace_back(senderId, document);
        return;
    }
    if (delegate_) delegate_->onMessage(this, document, senderId);
}

void XJMultiplayerMatch::start() {
    started_ = true;
    auto pending = std::move(pendingMessages_);
    pendingMessages_.clear();
    const std::weak_ptr<int> alive = alive_;
    for (auto& [senderId, document] : pending) {
        XJUtilities::runOnMainQueueAfter(
            [this, alive, document = std::move(document), senderId = std::move(senderId)] {
                if (alive.lock()) deliver(document, senderId);
            },
            0);
    }
}
