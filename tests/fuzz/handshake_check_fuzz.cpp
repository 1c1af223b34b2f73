// Arbitrary bytes as the text of a peer's handshake through the check that decides whether it joins
// the match. What is taken up carries a player of the searched level with a cleaned alias and a hoop
// on the court; what is refused says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/files/FileUtils.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPeerModelCheck.h"
#include "game/match/model/XJPlayerModel.h"
#include "tests/fuzz/FuzzCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dk::fuzz::useCatalogueBesideTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto document = XJMessage::createDocument();
    document->Parse(reinterpret_cast<const char*>(data), size);
    if (document->HasParseError()) return 0;

    XJMultiplayerRequest request;
    request.level = 1;
    XJHandshakeCheck::Situation situation;
    situation.matchPlayerIds = {"peer", "me"};
    situation.localId = "me";
    situation.gathering = true;
    situation.request = &request;

    XJMessageHandshake handshake;
    std::string why;
    if (!XJHandshakeCheck::accept(document, "peer", situation, handshake, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!handshake.player || handshake.player->level != request.level || !handshake.player->ball) std::abort();
    const std::string& alias = handshake.player->alias;
    if (alias.size() > XJPlayerModel::kMaxAliasBytes) std::abort();
    for (unsigned char c : alias) {
        if (c < 0x20 || c == 0x7F) std::abort();
    }
    for (const auto& body : handshake.model.staticBodies) {
        const bool onCourt = body.x >= 0.0f && body.x <= XJPeerModelCheck::kCourtWidth && body.y >= 0.0f &&
            body.y <= XJPeerModelCheck::kCourtHeight;
        if (body.key == "SBBasketHoop" && !onCourt) std::abort();
    }
    return 0;
}
