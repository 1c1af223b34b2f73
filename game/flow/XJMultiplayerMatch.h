#pragma once
// Stand-in until online play lands (the match transport replaces it): the per-player wrapper of an
// online match without a network. It keeps every document it is asked to send, hands the sender's
// own copy back as coming from the local player, and holds received documents until started.
// Main thread only.
#include <rapidjson/document.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class XJMultiplayerMatchDelegate;

class XJMultiplayerMatch : public std::enable_shared_from_this<XJMultiplayerMatch> {
public:
    // `localPlayerId` is the id the sender's own copy of a broadcast comes from.
    explicit XJMultiplayerMatch(std::string localPlayerId = {});
    virtual ~XJMultiplayerMatch() = default;
    XJMultiplayerMatch(const XJMultiplayerMatch&) = delete;
    XJMultiplayerMatch& operator=(const XJMultiplayerMatch&) = delete;

    void setDelegate(XJMultiplayerMatchDelegate* delegate) { delegate_ = delegate; }
    XJMultiplayerMatchDelegate* getDelegate() const { return delegate_; }
    const std::string& getLocalPlayerId() const { return localPlayerId_; }

    // Keeps the document among the sent ones and, on a later turn of the main loop, delivers it
    // to this wrapper as coming from the local player, as every broadcast reaches its sender's
    // own listeners. Nothing for an empty document.
    void send(const std::shared_ptr<rapidjson::Document>& document);
    // A received document: to the delegate when started (dropped without one), else queued.
    void deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId);
    // Marks the wrapper started and posts the queued documents to the main loop, one task each,
    // in arrival order. A task that outlives its wrapper does nothing.
    void start();
    // Later documents are queued again; those already queued stay.
    void stop() { started_ = false; }
    bool isStarted() const { return started_; }

    const std::vector<std::shared_ptr<rapidjson::Document>>& getSentDocuments() const { return sent_; }
    std::size_t getPendingCount() const { return pending_.size(); }

private:
    // On a later turn of the main loop, deliver() on this wrapper if it still exists.
    void post(std::shared_ptr<rapidjson::Document> document, std::string senderId);

    XJMultiplayerMatchDelegate* delegate_ = nullptr;  // not owned
    bool started_ = false;
    std::deque<std::pair<std::string, std::shared_ptr<rapidjson::Document>>> pending_;
    std::string localPlayerId_;
    std::vector<std::shared_ptr<rapidjson::Document>> sent_;
};
