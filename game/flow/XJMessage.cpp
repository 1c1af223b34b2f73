/*
 * Gives every message the shared "msg" envelope: toJson writes it, getType reads it back, and the
 * base fromJson has no members of its own, so it accepts any document.
 */
#include "game/flow/XJMessage.h"

std::shared_ptr<rapidjson::Document> XJMessage::toJson() const {
    auto document = std::make_shared<rapidjson::Document>();
    document->SetObject();
    document->AddMember("msg", type, document->GetAllocator());
    return document;
}

bool XJMessage::fromJson(const std::shared_ptr<rapidjson::Document>&) { return true; }

std::int32_t XJMessage::getType(const std::shared_ptr<rapidjson::Document>& document) {
    if (!document || !document->IsObject()) return 0;
    auto it = document->FindMember("msg");
    if (it == document->MemberEnd() || !it->value.IsInt()) return 0;
    return it->value.GetInt();
}
