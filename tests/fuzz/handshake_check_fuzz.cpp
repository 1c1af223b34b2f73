// Arbitrary bytes as the text of a peer's handshake through the check that decides whether it joins
// the match. What is taken up carries a player of the searched level with a cleaned alias and the
// game's own field: its hoop on the court, its basket, ground and sensors where the named field's
// layout puts them; what is refused says why.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/FileUtils.h"
#include "game/flow/XJHandshakeCheck.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPeerModelCheck.h"
#include "game/match/model/XJPlayerModel.h"
#include "tests/fuzz/FuzzCatalogue.h"

namespace {

// The two lists hold the same keys in the same order, each at the same points.
template <class T, class Points>
bool samePlaces(const std::vector<T>& got, const std::vector<T>& want, Points points) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].key != want[i].key) return false;
        const std::vector<dk::Vec2> a = points(got[i]);
        const std::vector<dk::Vec2> b = points(want[i]);
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (!(a[k].x == b[k].x && a[k].y == b[k].y)) return false;
        }
    }
    return true;
}

}  // namespace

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
    // The game's own field: the basket, the ground and every sensor where its layout puts them.
    std::shared_ptr<XJGameItemField> item;
    for (const auto* list : {&XJGameItemCatalog::getFields(), &XJGameItemCatalog::getChallenges()}) {
        for (const auto& candidate : *list) {
            if (candidate->key == handshake.model.field.key) item = candidate;
        }
    }
    if (!item) std::abort();
    XJGameItemField layout = *item;
    if (!XJGameItemCatalog::loadFieldLayout(layout.field.fileName, layout, XJGameItemCatalog::Wind::asWritten))
        std::abort();
    const auto& model = handshake.model;
    if (!samePlaces(model.staticBodies, layout.staticBodies,
                    [](const auto& s) { return std::vector{dk::Vec2(s.x, s.y)}; }) ||
        !samePlaces(model.sensors, layout.sensors, [](const auto& s) { return s.points; }) ||
        !samePlaces(model.edges, layout.edges, [](const auto& e) { return e.points; })) {
        std::abort();
    }
    return 0;
}
