/*
 * Writes and reads the handshake message. toJson extends the base document with the sender's
 * numbers, the match model and, when it can be written, the player. fromJson checks every member
 * into locals first and assigns them all at the end, so a failure leaves the message unchanged.
 * setHandshakeEt edits "et" in a document that is already built.
 */
#include "game/match/online/XJMessageHandshake.h"

#include "game/match/model/XJJsonReader.h"
#include "varko/utils/Json.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

std::shared_ptr<rapidjson::Document> XJMessageHandshake::toJson() const {
    auto document = XJMessage::toJson();
    auto& alloc = document->GetAllocator();
    document->AddMember("r1", random1, alloc);
    document->AddMember("r2", random2, alloc);
    document->AddMember("v", version, alloc);
    document->AddMember("et", et, alloc);
    document->AddMember("b", b, alloc);
    document->AddMember("inv", invited, alloc);
    rapidjson::Value modelValue(rapidjson::kObjectType);
    model.toJson(modelValue, alloc);
    document->AddMember("model", modelValue, alloc);
    if (player) {
        rapidjson::Value playerValue(rapidjson::kObjectType);
        if (player->toJson(playerValue, alloc)) document->AddMember("player", playerValue, alloc);
    }
    return document;
}

bool XJMessageHandshake::fromJson(const std::shared_ptr<rapidjson::Document>& document) {
    if (!XJMessage::fromJson(document)) return false;
    const rapidjson::Value& obj = *document;
    // Read into copies: a malformed member leaves the message as it was.
    std::int32_t r1 = random1;
    std::int32_t r2 = random2;
    std::int32_t v = version;
    std::int32_t e = et;
    if (!R::readInt(obj, "r1", r1, W::IfPresent) || !R::readInt(obj, "r2", r2, W::IfPresent) ||
        !R::readInt(obj, "v", v, W::IfPresent) || !R::readInt(obj, "et", e, W::IfPresent)) {
        return false;
    }
    XJMatchModel readModel = model;
    if (auto it = obj.FindMember("model"); it != obj.MemberEnd()) {
        if (!it->value.IsObject() || !readModel.fromJson(it->value)) return false;
    }
    std::shared_ptr<XJPlayerModel> readPlayer = player;
    if (auto it = obj.FindMember("player"); it != obj.MemberEnd()) {
        // A new record instead of reading into the current one, so a player this message shares
        // with other holders is not changed.
        readPlayer = std::make_shared<XJPlayerModel>();
        if (!it->value.IsObject() || !readPlayer->fromJson(it->value)) return false;
    }
    random1 = r1;
    random2 = r2;
    version = v;
    et = e;
    // Unlike the members above, an absent "b" or "inv" does not keep the old value: it resets to
    // 25 or false.
    b = varko::jsonGetInt(obj, "b", kDefaultB);
    invited = varko::jsonGetBool(obj, "inv", false);
    model = std::move(readModel);
    player = std::move(readPlayer);
    return true;
}

void setHandshakeEt(std::int32_t et, const std::shared_ptr<rapidjson::Document>& document) {
    if (!document || !document->IsObject()) return;
    // RapidJSON's AddMember does not check for an existing name, so a present "et" is overwritten
    // in place rather than added a second time.
    if (auto it = document->FindMember("et"); it != document->MemberEnd()) {
        it->value.SetInt(et);
        return;
    }
    document->AddMember("et", et, document->GetAllocator());
}
