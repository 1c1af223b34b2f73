/*
 * Turns a built match into one pretty-printed JSON object, with arrays kept on single lines.
 * summarize takes the game and its context from the controller and finds the scene as the
 * grandparent of the first ball it meets. It then lists the scene's layers and, for each kind of
 * content, the z of the layer it sits under, which holderZ finds by climbing parents. It counts
 * the Box2D bodies by the kind in their user data, writes edges and sensors as segments, counts
 * the net bodies the storm force holds, and appends the resident readings. The anonymous helpers
 * only write into the same Writer.
 */
#include "tools/match_runner/MatchSummary.h"

#include <box2d/box2d.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJBodyUserData.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJObstacle.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldForce.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"
#include "game/presentation/fields/XJStormFScene.h"
#include "game/presentation/hud/XJNodeTimer.h"

namespace match_runner {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// The layers of a match scene by their z order.
const char* layerName(int z) {
    // Indexed by z. Slot 0, and any z below 1 or above 11, gives an empty name, so an unknown
    // layer still appears in the list with its z.
    static const char* const names[] = {"",           "background", "trail",    "aim", "ballContainer", "net",
                                        "foreground", "particle",   "obstacle", "hud", "overlay",       "dialog"};
    return z >= 1 && z <= 11 ? names[z] : "";
}

// Label for a body's user-data kind. kindBody is reported as "ball", and any kind not listed here
// as "other".
const char* kindName(std::int32_t kind) {
    switch (kind) {
        case XJBodyUserData::kindEdge:
            return "edge";
        case XJBodyUserData::kindBody:
            return "ball";
        case XJBodyUserData::kindSensor:
            return "sensor";
        case XJBodyUserData::kindForce:
            return "force";
        case XJBodyUserData::kindStaticBody:
            return "static";
        case XJBodyUserData::kindObstacle:
            return "obstacle";
        case XJBodyUserData::kindNet:
            return "netSide";
        default:
            return "other";
    }
}

// Writes "key": [x, y] into the open object; kFormatSingleLineArray keeps the pair on one line.
void point(Writer& w, const char* key, const dk::Vec2& p) {
    w.Key(key);
    w.StartArray();
    w.Double(p.x);
    w.Double(p.y);
    w.EndArray();
}

// One {key, start, end} object, written as an element of the array already open.
void segment(Writer& w, const std::string& key, const dk::Vec2& start, const dk::Vec2& end) {
    w.StartObject();
    w.Key("key");
    w.String(key.c_str());
    point(w, "start", start);
    point(w, "end", end);
    w.EndObject();
}

// The z order of the scene child that holds `node`, or -1.
int holderZ(const dk::Node* scene, const dk::Node* node) {
    // Climbs from node to the ancestor whose parent is the scene, which is the layer. For a ball
    // in the ballContainer layer, the ball's parent is the layer and the layer's parent is the
    // scene, giving that layer's z, 4. A null node gives -1.
    for (const dk::Node* n = node; n; n = n->getParent()) {
        if (n->getParent() == scene) return n->getLocalZOrder();
    }
    return -1;
}

}  // namespace

std::string summarize(const XJGameController& controller, int frames, const std::vector<ResidentReading>& resident) {
    const auto game = controller.getGame();
    const auto context = game ? game->getContext() : nullptr;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    // Without a game or a context the summary is just {}.
    if (!game || !context) {
        w.EndObject();
        return buffer.GetString();
    }
    w.Key("field");
    w.String(context->model.field.key.c_str());
    w.Key("mode");
    w.Int(static_cast<int>(context->model.mode));
    w.Key("frames");
    w.Int(frames);
    w.Key("state");
    w.Int(static_cast<int>(context->state));
    w.Key("clock");
    // -1 when the game has no timer node.
    w.Int(game->getNodeTimer() ? game->getNodeTimer()->getTime() : -1);

    // The scene is the parent of the layer that holds the balls.
    const dk::Node* scene = nullptr;
    // Only the first ball of the first player that has balls is used. With no balls anywhere the
    // scene stays null and "layers" is an empty array.
    const dk::Node* firstBall = nullptr;
    for (const auto& player : game->getPlayers()) {
        if (!player->getBalls().empty()) {
            firstBall = player->getBalls().front().get();
            break;
        }
    }
    if (firstBall && firstBall->getParent()) scene = firstBall->getParent()->getParent();

    w.Key("layers");
    w.StartArray();
    if (scene) {
        for (const dk::Node* layer : scene->getChildren()) {
            // The scene's own camera is no layer, nor is the storm's wind node, which only carries
            // the wind's vector while it turns.
            if (dynamic_cast<const dk::Camera*>(layer)) continue;
            // The cast is redone for each child, and it matches only when the scene is the storm
            // field's scene.
            if (const auto* storm = dynamic_cast<const XJStormFScene*>(scene); storm && layer == storm->getWindNode()) {
                continue;
            }
            w.StartObject();
            w.Key("name");
            w.String(layerName(layer->getLocalZOrder()));
            w.Key("z");
            w.Int(layer->getLocalZOrder());
            w.Key("children");
            // The count covers direct children of the layer only.
            w.Uint(unsigned(layer->getChildren().size()));
            w.EndObject();
        }
    }
    w.EndArray();

    // The z order of the layer each kind of content hangs in.
    w.Key("holders");
    w.StartObject();
    w.Key("balls");
    w.Int(holderZ(scene, firstBall));
    w.Key("net");
    w.Int(holderZ(scene, controller.getNet()));
    w.Key("foreground");
    w.Int(holderZ(scene, controller.getForegroundLayer()));
    w.Key("fire");
    // The fire particle system is fetched from the particle manager's shared instance.
    w.Int(holderZ(scene, XJParticleManager::getInstance()->getParticleSystem(XJParticleManager::kFire)));
    w.Key("clock");
    w.Int(holderZ(scene, game->getNodeTimer()));
    w.Key("obstacles");
    // -1 when there are no obstacles; otherwise only the first obstacle's layer is reported.
    w.Int(game->getObstacles().empty() ? -1 : holderZ(scene, game->getObstacles().front().get()));
    w.EndObject();

    // std::map orders the kind counts by name, so after "total" they are written alphabetically.
    // Bodies without user data are counted as "none".
    std::map<std::string, int> kinds;
    int bodies = 0;
    if (controller.getWorld()) {
        for (b2Body* body = controller.getWorld()->GetBodyList(); body; body = body->GetNext()) {
            // Box2D keeps user data as an integer-sized pointer field; here it is read back as the
            // game's XJBodyUserData.
            const auto* data = reinterpret_cast<const XJBodyUserData*>(body->GetUserData().pointer);
            ++kinds[data ? kindName(data->kind) : "none"];
            ++bodies;
        }
    }
    w.Key("bodies");
    w.StartObject();
    w.Key("total");
    w.Int(bodies);
    for (const auto& [name, count] : kinds) {
        w.Key(name.c_str());
        w.Int(count);
    }
    w.EndObject();

    w.Key("edges");
    w.StartArray();
    for (const auto& edge : game->getEdges()) segment(w, edge->getKey(), edge->getStart(), edge->getEnd());
    w.EndArray();

    w.Key("sensors");
    w.StartArray();
    for (const auto& sensor : game->getSensors()) segment(w, sensor->getName(), sensor->getStart(), sensor->getEnd());
    w.EndArray();

    w.Key("statics");
    w.Uint(unsigned(game->getStaticBodies().size()));
    w.Key("forces");
    w.Uint(unsigned(game->getForces().size()));
    w.Key("obstacles");
    w.Uint(unsigned(game->getObstacles().size()));

    if (auto ground = game->getEdge("EGround")) {
        w.Key("ground");
        w.StartObject();
        point(w, "start", ground->getStart());
        point(w, "end", ground->getEnd());
        w.EndObject();
    }
    w.Key("groundLine");
    w.Double(controller.getGroundLine());

    // Which of the net's moving bodies the storm's wind holds.
    const auto net = controller.getNet();
    const auto storm = game->getForce("storm");
    // Empty when there is no net, so "netBodies" reads 0 and held stays 0.
    const std::vector<b2Body*> netBodies = net ? net->getDynamicBodies() : std::vector<b2Body*>{};
    int held = 0;
    if (storm) {
        for (b2Body* body : netBodies) {
            const auto& list = storm->getBodies();
            // Adds 1 for each net body found in the storm's body list: with 3 net bodies, 2 of
            // them listed, "netBodiesInForce" is 2.
            held += std::find(list.begin(), list.end(), body) != list.end();
        }
    }
    w.Key("storm");
    w.StartObject();
    w.Key("force");
    w.Bool(storm != nullptr);
    w.Key("netBodies");
    w.Uint(unsigned(netBodies.size()));
    w.Key("netBodiesInForce");
    w.Int(held);
    w.EndObject();

    w.Key("resident");
    w.StartArray();
    // Readings are written in the order given, one {frame, kB} object each.
    for (const ResidentReading& reading : resident) {
        w.StartObject();
        w.Key("frame");
        w.Int64(reading.frame);
        w.Key("kB");
        w.Int64(reading.kilobytes);
        w.EndObject();
    }
    w.EndArray();

    w.EndObject();
    // The buffer's text is copied into the returned string before the buffer goes out of scope.
    return buffer.GetString();
}

}  // namespace match_runner
