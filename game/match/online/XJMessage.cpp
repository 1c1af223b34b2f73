/*
 * Builds and inspects the JSON documents of online messages. Each document lives on its own memory
 * pool, and the base toJson starts it with "msg". getType and isKnownType let a receiver drop
 * kinds it does not read.
 */
#include "game/match/online/XJMessage.h"

#include "game/match/online/PWMessagePlayAgain.h"
#include "game/match/online/XJMessageHandshake.h"
#include "game/match/online/XJMessagePlayerAction.h"
#include "game/match/online/XJMessageScoreSync.h"

namespace {

// A document and the pool it allocates from, destroyed together: the document first.
struct PooledDocument {
    rapidjson::MemoryPoolAllocator<> pool{XJMessage::kPoolChunkBytes};
    // Declared after the pool so that it is destroyed before the pool: members are destroyed in
    // reverse order.
    rapidjson::Document document{&pool};
};

}  // namespace

std::shared_ptr<rapidjson::Document> XJMessage::createDocument() {
    auto holder = std::make_shared<PooledDocument>();
    // The returned pointer shares ownership of the whole holder, so the pool stays alive as long
    // as any copy of the document.
    return std::shared_ptr<rapidjson::Document>(holder, &holder->document);
}

std::shared_ptr<rapidjson::Document> XJMessage::toJson() const {
    auto document = createDocument();
    document->SetObject();
    document->AddMember("msg", type, document->GetAllocator());
    return document;
}

bool XJMessage::fromJson(const std::shared_ptr<rapidjson::Document>& document) {
    return document && document->IsObject();
}

std::int32_t XJMessage::getType(const std::shared_ptr<rapidjson::Document>& document) {
    if (!document || !document->IsObject()) return 0;
    auto it = document->FindMember("msg");
    // A missing or non-integer "msg" reads as 0, which isKnownType refuses.
    if (it == document->MemberEnd() || !it->value.IsInt()) return 0;
    return it->value.GetInt();
}

bool XJMessage::isKnownType(std::int32_t type) {
    return type == XJMessagePlayerAction::kType || type == XJMessageScoreSync::kType ||
        type == XJMessageHandshake::kType || type == PWMessagePlayAgain::kType || type == kTypePlayerLeft;
}
