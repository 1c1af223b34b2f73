/*
 * Writes and reads the throw message: the players' score states go under "state" and the throw
 * under "action". fromJson reads both into copies and commits them together, so a malformed member
 * leaves the message unchanged.
 */
#include "game/match/online/XJMessagePlayerAction.h"

std::shared_ptr<rapidjson::Document> XJMessagePlayerAction::toJson() const {
    auto document = XJMessage::toJson();
    auto& alloc = document->GetAllocator();
    rapidjson::Value state(rapidjson::kObjectType);
    writePlayerStates(playerStates, state, alloc);
    rapidjson::Value actionValue(rapidjson::kObjectType);
    action.toJson(actionValue, alloc);
    // Both values are complete before they are added, with "state" ahead of "action".
    document->AddMember("state", state, alloc);
    document->AddMember("action", actionValue, alloc);
    return document;
}

bool XJMessagePlayerAction::fromJson(const std::shared_ptr<rapidjson::Document>& document) {
    if (!XJMessage::fromJson(document)) return false;
    // Read into copies: a malformed member leaves the message as it was.
    std::vector<XJPlayerScoreState> states = playerStates;
    XJPlayerAction read = action;
    if (auto it = document->FindMember("state"); it != document->MemberEnd()) {
        // A "state" that is not an object fails the whole read instead of being skipped.
        if (!it->value.IsObject() || !readPlayerStates(states, it->value)) return false;
    }
    if (auto it = document->FindMember("action"); it != document->MemberEnd()) {
        if (!it->value.IsObject() || !read.fromJson(it->value)) return false;
    }
    playerStates = std::move(states);
    action = read;
    return true;
}
