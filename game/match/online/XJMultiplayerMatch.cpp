#include "game/match/online/XJMultiplayerMatch.h"

#include <cstdarg>
#include <utility>

#include "engine/core/base/JsonParse.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/UserDefault.h"
#include "game/match/online/XJMessage.h"
#include "game/match/online/XJMultiplayerMatchDelegate.h"
#include "game/match/support/XJMonotonicClock.h"
#include "game/match/support/XJUtilities.h"
#include "varko/multiplayer/PeerLogLimiter.h"
#include "varko/utils/Cipher.h"
#include "varko/utils/Json.h"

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

namespace {

// A line about received bytes: the sender's, when there is one.
void say(const std::string* senderId, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say(const std::string* senderId, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (senderId) {
        varko::multiplayer::vlogFromPeer(*senderId, format, args);
    } else {
        dk::vlog(format, args);
    }
    va_end(args);
}

}  // namespace

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decode(const std::shared_ptr<Data>& data) {
    return decode(data, messageKey(), nullptr);
}

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decode(const std::shared_ptr<Data>& data,
                                                                const std::string& key) {
    return decode(data, key, nullptr);
}

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decodeFrom(const std::shared_ptr<Data>& data,
                                                                    const std::string& senderId) {
    return decode(data, messageKey(), &senderId);
}

std::shared_ptr<rapidjson::Document> XJMultiplayerMatch::decode(const std::shared_ptr<Data>& data,
                                                                const std::string& key, const std::string* senderId) {
    // The size is checked before any work is spent on the bytes.
    if (!data || data->empty()) return nullptr;
    if (data->size() > kMaxPayloadBytes) {
        say(senderId, "Message of %zu bytes dropped: above the limit of %zu", data->size(), kMaxPayloadBytes);
        return nullptr;
    }
    const auto plain = varko::Cipher::decrypt(data->data(), data->size(), key);
    if (!plain) return nullptr;
    const std::string text(plain->begin(), plain->end());
    auto document = XJMessage::createDocument();
    // Numbers are read without the full-precision flag: its reader in this RapidJSON overruns a table on
    // long mantissas, and every number of a message is a float or an integer, exact once narrowed.
    if (!dk::parseJson(*document, text.data(), text.size(), kMaxDepth)) {
        say(senderId, "Parse error");
        return nullptr;
    }
    if (!XJMessage::isKnownType(XJMessage::getType(document))) return nullptr;
    return document;
}

void XJMultiplayerMatch::deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) {
    if (!document) return;
    const std::int64_t arrived = XJMonotonicClock::micros();
    if (!started_) {
        hold({senderId, document, arrived});
        return;
    }
    if (!starting_.empty()) {
        // Those held until start are still on their way to the delegate: this one goes behind them.
        starting_.push_back({senderId, document, arrived});
        postNextStarting();
        return;
    }
    handOver(document, senderId, arrived);
}

void XJMultiplayerMatch::hold(Received received) {
    const std::size_t bytes = received.document->GetAllocator().Size();
    if (pendingMessages_.size() >= kMaxPendingMessages || pendingBytes_ + bytes > kMaxPendingBytes) {
        if (!droppedWhilePending_) {
            varko::multiplayer::logFromPeer(
                received.senderId,
                "XJMultiplayerMatch: message from \"%s\" dropped: %zu messages of %zu bytes held already",
                received.senderId.c_str(), pendingMessages_.size(), pendingBytes_);
        }
        droppedWhilePending_ = true;
        return;
    }
    pendingBytes_ += bytes;
    pendingMessages_.push_back(std::move(received));
}

void XJMultiplayerMatch::handOver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                                  std::int64_t arrived) {
    arrivalMicros_ = arrived;
    if (delegate_) delegate_->onMessage(this, document, senderId);
}

void XJMultiplayerMatch::stop() {
    started_ = false;
    // Those still on their way to the delegate wait again, ahead of any that come later: they came first.
    for (; !starting_.empty(); starting_.pop_back()) {
        pendingBytes_ += starting_.back().document->GetAllocator().Size();
        pendingMessages_.push_front(std::move(starting_.back()));
    }
}

void XJMultiplayerMatch::start() {
    started_ = true;
    auto pending = std::move(pendingMessages_);
    pendingMessages_.clear();
    pendingBytes_ = 0;
    droppedWhilePending_ = false;
    for (auto& received : pending) {
        starting_.push_back(std::move(received));
        postNextStarting();
    }
}

void XJMultiplayerMatch::postNextStarting() {
    // One task for each document on its way; each hands over the oldest, so they keep their order.
    const std::weak_ptr<int> alive = alive_;
    XJUtilities::runOnMainQueueAfter(
        [this, alive] {
            if (!alive.lock() || starting_.empty()) return;
            // A stop took the rest back to wait for the next start; one still started hands over.
            const Received received = std::move(starting_.front());
            starting_.pop_front();
            handOver(received.document, received.senderId, received.arrived);
        },
        0);
}
