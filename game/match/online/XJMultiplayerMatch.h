#pragma once
// The game's wrapper of one platform match. Sending: a message document goes out as compact JSON,
// encrypted (AES-128-ECB, PKCS#7) under the message key, reliably to every player. Receiving: the
// match handler decodes the bytes and delivers the document here; it reaches the delegate once the
// wrapper is started and is held until then. Main thread only.
#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "varko/multiplayer/MultiplayerMatch.h"

class XJMultiplayerMatchDelegate;

class XJMultiplayerMatch {
public:
    using Data = varko::multiplayer::MultiplayerMatch::Data;

    // The setting that holds the message key, and the key used while it is not set. Every device
    // that is to play with another must use the same key.
    static constexpr const char* kMessageKeySetting = "mp_message_key";
    static constexpr const char* kDefaultMessageKey = "Dk7#rimShot!";
    // Received payloads longer than this are dropped before they are deciphered.
    static constexpr std::size_t kMaxPayloadBytes = 16 * 1024;
    // Deepest nesting of arrays and objects a received document may have (the root counts as 1).
    static constexpr int kMaxDepth = 16;
    // Documents held until start, at most, by count and by the memory they take; past either a
    // document is dropped, with a log line (the peer's) for the first of each wait.
    static constexpr std::size_t kMaxPendingMessages = 64;
    static constexpr std::size_t kMaxPendingBytes = 256 * 1024;

    // `match` may be empty: such a wrapper sends nothing.
    explicit XJMultiplayerMatch(std::shared_ptr<varko::multiplayer::MultiplayerMatch> match);
    XJMultiplayerMatch(const XJMultiplayerMatch&) = delete;
    XJMultiplayerMatch& operator=(const XJMultiplayerMatch&) = delete;

    void setDelegate(XJMultiplayerMatchDelegate* delegate) { delegate_ = delegate; }
    XJMultiplayerMatchDelegate* getDelegate() const { return delegate_; }
    const std::shared_ptr<varko::multiplayer::MultiplayerMatch>& getMatch() const { return match_; }

    // Encrypts the document's compact text and sends it to all players, reliably. Nothing without a
    // match or a document; a failed send is silent.
    void send(const std::shared_ptr<rapidjson::Document>& document);
    // Received bytes back to a document, or empty. Dropped without a word: no bytes, bytes that do
    // not decipher, a document that is not an object with a known "msg". More than kMaxPayloadBytes
    // prints a line that says so; text that is not JSON, or nested deeper than kMaxDepth, prints
    // "Parse error".
    static std::shared_ptr<rapidjson::Document> decode(const std::shared_ptr<Data>& data);
    // The same under the given key instead of the setting's.
    static std::shared_ptr<rapidjson::Document> decode(const std::shared_ptr<Data>& data, const std::string& key);
    // The same for bytes a player sent: its lines go through the peer log limiter, so a peer that
    // repeats them is not heard more than a few times a second.
    static std::shared_ptr<rapidjson::Document> decodeFrom(const std::shared_ptr<Data>& data,
                                                           const std::string& senderId);

    // A received document: to the delegate when started (dropped without one), else queued within
    // the bounds above. Documents reach the delegate in the order they arrived.
    void deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId);
    // Marks the wrapper started and posts the queued documents to the main queue, one task each, in
    // arrival order; a document that arrives before they are all handed over goes behind them. A task
    // that outlives its wrapper does nothing.
    void start();
    // Later documents are queued again; those already queued stay, and those posted by start but not
    // yet handed over are queued again ahead of them.
    void stop();
    bool isStarted() const { return started_; }
    std::size_t getPendingCount() const { return pendingMessages_.size(); }
    std::size_t getPendingBytes() const { return pendingBytes_; }
    // When the document being handed to the delegate reached this wrapper, in microseconds of the
    // match's monotonic clock (XJMonotonicClock): one held until start keeps the time it came.
    std::int64_t getArrivalMicros() const { return arrivalMicros_; }

private:
    static std::string messageKey();
    // Lines are said plainly without a sender.
    static std::shared_ptr<rapidjson::Document> decode(const std::shared_ptr<Data>& data, const std::string& key,
                                                       const std::string* senderId);
    void sendBytes(const Data& bytes);

    struct Received {
        std::string senderId;
        std::shared_ptr<rapidjson::Document> document;
        std::int64_t arrived = 0;  // XJMonotonicClock::micros
    };
    // Queued until start, within the bounds.
    void hold(Received received);
    void handOver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId,
                  std::int64_t arrived);
    // Posts the task that hands over the oldest of starting_.
    void postNextStarting();

    XJMultiplayerMatchDelegate* delegate_ = nullptr;  // not owned
    std::shared_ptr<varko::multiplayer::MultiplayerMatch> match_;
    bool started_ = false;
    std::deque<Received> pendingMessages_;
    std::size_t pendingBytes_ = 0;
    // Held until start and posted since, not yet handed over; later documents wait behind them.
    std::deque<Received> starting_;
    std::int64_t arrivalMicros_ = 0;
    bool droppedWhilePending_ = false;
    // Posted deliveries hold it weakly, so none reaches a wrapper that is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
