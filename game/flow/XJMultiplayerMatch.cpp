#include "game/flow/XJMultiplayerMatch.h"

#include "engine/core/base/Log.h"
#include "game/flow/XJMultiplayerMatchDelegate.h"
#include "game/match/support/XJUtilities.h"

XJMultiplayerMatch::XJMultiplayerMatch(std::string localPlayerId) : localPlayerId_(std::move(localPlayerId)) {}

void XJMultiplayerMatch::send(const std::shared_ptr<rapidjson::Document>& document) {
    if (!document) return;
    sent_.push_back(document);
    post(document, localPlayerId_);
}

void XJMultiplayerMatch::deliver(const std::shared_ptr<rapidjson::Document>& document, const std::string& senderId) {
    if (!document) return;
    if (!started_) {
        pending_.emplace_back(senderId, document);
        return;
    }
    if (delegate_) delegate_->onMessage(this, document, senderId);
}

void XJMultiplayerMatch::start() {
    started_ = true;
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [senderId, document] : pending) post(std::move(document), std::move(senderId));
}

void XJMultiplayerMatch::post(std::shared_ptr<rapidjson::Document> document, std::string senderId) {
    std::weak_ptr<XJMultiplayerMatch> self = weak_from_this();
    if (self.expired()) {
        dk::log("XJMultiplayerMatch: a wrapper not held by a shared pointer cannot post; document dropped");
        return;
    }
    XJUtilities::runOnMainQueueAfter(
        [self, document = std::move(document), senderId = std::move(senderId)] {
            if (auto match = self.lock()) match->deliver(document, senderId);
        },
        0);
}
