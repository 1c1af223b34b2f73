/*
 * Writes and reads the score message, whose only member besides "msg" is "action".
 */
#include "game/match/online/XJMessageScoreSync.h"

std::shared_ptr<rapidjson::Document> XJMessageScoreSync::toJson() const {
    auto document = XJMessage::toJson();
    rapidjson::Value actionValue(rapidjson::kObjectType);
    action.toJson(actionValue, document->GetAllocator());
    document->AddMember("action", actionValue, document->GetAllocator());
    return document;
}

bool XJMessageScoreSync::fromJson(const std::shared_ptr<rapidjson::Document>& document) {
    if (!XJMessage::fromJson(document)) return false;
    auto it = document->FindMember("action");
    // An absent "action" keeps the current one and still succeeds; one that is not an object fails
    // before action is touched.
    if (it == document->MemberEnd()) return true;
    return it->value.IsObject() && action.fromJson(it->value);
}
