// Arbitrary bytes as the JSON of a match model and of a player model (what a peer's handshake
// carries), read straight into models that hold values already: refused with the model unchanged,
// or read into one whose written form reads back the same. A model the peer-model check accepts is
// then built into a physics world as the match builds it, and a ball flies through it: the world
// must make the hoop's body and the ball must stay a finite number of metres away.
#include <box2d/box2d.h>
#include <rapidjson/document.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/JsonParse.h"
#include "engine/core/files/FileUtils.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJMatchModel.h"
#include "game/match/model/XJPeerModelCheck.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"
#include "tests/fuzz/FuzzCatalogue.h"
#include "varko/utils/Json.h"

namespace {

// Models the check accepted and the target built, told at the end of the run: a target whose check
// accepts nothing tests no building at all.
std::size_t s_worldsBuilt = 0;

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

// The world's bodies as the match controller makes them, at the scale it uses (whole points per
// metre), then a second of a ball thrown from the middle of the field.
void buildWorld(const XJMatchModel& model) {
    b2World world(b2Vec2(0.0f, model.field.gravity));
    const int ptm = static_cast<int>(model.ptm);
    std::vector<std::unique_ptr<XJWorldEdge>> edges;
    for (const auto& record : model.edges) {
        for (std::size_t i = 1; i < record.points.size(); ++i) {
            auto edge = std::make_unique<XJWorldEdge>();
            edge->setStart(record.points[i - 1]);
            edge->setEnd(record.points[i]);
            edge->setRestitution(record.restitution);
            edge->setFriction(record.friction);
            if (!edge->createBody(&world, static_cast<float>(ptm))) std::abort();
            edges.push_back(std::move(edge));
        }
    }
    std::vector<std::unique_ptr<XJWorldStaticBody>> statics;
    bool hoop = false;
    for (const auto& record : model.staticBodies) {
        auto body = std::make_unique<XJWorldStaticBody>();
        body->setShape(record.shape);
        body->setPosition(dk::Vec2(record.x, record.y));
        body->setRestitution(record.restitution);
        body->setFriction(record.friction);
        body->createBody(&world, ptm);
        if (!body->getBody()) std::abort();  // what the net and the basket hang from
        hoop = hoop || record.key == "SBBasketHoop";
        statics.push_back(std::move(body));
    }
    if (!hoop) std::abort();
    std::vector<std::unique_ptr<XJWorldSensor>> sensors;
    for (const auto& record : model.sensors) {
        for (std::size_t i = 1; i < record.points.size(); ++i) {
            auto sensor = std::make_unique<XJWorldSensor>();
            sensor->setStart(record.points[i - 1]);
            sensor->setEnd(record.points[i]);
            if (!XJUtilities::createSensorBody(*sensor, &world, static_cast<float>(ptm))) std::abort();
            sensors.push_back(std::move(sensor));
        }
    }
    std::vector<std::unique_ptr<XJWorldForce>> forces;
    for (const auto& record : model.forces) {
        auto force = std::make_unique<XJWorldForce>();
        force->initWithDefinition(record);
        force->createBody(&world, ptm);
        forces.push_back(std::move(force));
    }
    for (const auto& record : model.obstacles) {
        const auto shape = XJUtilities::createShape(record.shape, static_cast<float>(ptm), 1.0f);
        if (!shape) continue;
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.position.Set(record.x / ptm, record.y / ptm);
        def.angle = record.rotation;
        def.angularVelocity = record.angularVelocity;
        world.CreateBody(&def)->CreateFixture(shape.get(), 0.0f);
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = true;
    def.position.Set(750.0f / ptm, 375.0f / ptm);
    def.linearVelocity.Set(-4.0f, 8.0f);
    b2Body* ball = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 17.0f / ptm;
    ball->CreateFixture(&circle, 1.0f);
    const int steps = static_cast<int>(1.0f / model.timestep);
    for (int i = 0; i < steps; ++i) {
        for (const auto& force : forces) force->apply();
        world.Step(model.timestep, 10, 10);
    }
    const b2Vec2 p = ball->GetPosition();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
    ++s_worldsBuilt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dk::fuzz::useCatalogueBesideTarget();
    std::atexit([] { std::fprintf(stderr, "match model worlds built: %zu\n", s_worldsBuilt); });
    return 0;
}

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
        if (XJPeerModelCheck::check(model)) buildWorld(model);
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
