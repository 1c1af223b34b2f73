// Arbitrary bytes as the JSON of a match model and of a player model (what a peer's handshake
// carries), read straight into models that hold values already: refused with the model unchanged,
// or read into one whose written form reads back the same.
#include <cstdlib>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "engine/core/base/JsonParse.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPlayerModel.h"
#include "varko/utils/Json.h"

namespace {

std::string text(const XJMatchModel& model) {
    rapidjson::Document doc;
    doc.SetObject();
    model.toJson(doc, doc.GetAllocator());
    return varko::jsonToString(doc);
}

std::string text(const XJPlayerModel& player) {
    rapidjson::Document doc;
    doc.SetObject();
    if (!player.toJson(doc, doc.GetAllocator())) return "unwritable";
    return varko::jsonToString(doc);
}

void fillPlayer(XJPlayerModel& player) {
    player.playerId = "kept";
    player.score = 9;
    player.ball = std::make_shared<XJBodyModel>();
}

// What was read writes text that reads back into a fresh model as the same text.
template <class Model>
void readBack(const Model& model, Model& fresh) {
    const std::string once = text(model);
    rapidjson::Document doc;
    if (!dk::parseJson(doc, once.data(), once.size())) std::abort();
    if (!fresh.fromJson(doc) || text(fresh) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    if (!dk::parseJson(doc, reinterpret_cast<const char*>(data), size)) return 0;

    XJMatchModel sentinel;
    sentinel.ptm = 50.0f;
    sentinel.definitions["field"] = "kept";
    sentinel.bodies.push_back(std::make_shared<XJBodyModel>());
    sentinel.edges.emplace_back();
    XJMatchModel model = sentinel;
    if (model.fromJson(doc)) {
        XJMatchModel fresh = sentinel;
        readBack(model, fresh);
    } else if (text(model) != text(sentinel)) {
        std::abort();
    }

    XJPlayerModel player;
    fillPlayer(player);
    const std::string playerBefore = text(player);
    const auto ball = player.ball;
    if (player.fromJson(doc)) {
        XJPlayerModel fresh;
        fillPlayer(fresh);
        if (player.ball) readBack(player, fresh);
    } else if (text(player) != playerBefore || player.ball != ball) {
        std::abort();
    }
    return 0;
}
