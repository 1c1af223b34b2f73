/*
 * Reads and writes an obstacle as a JSON object with short member names. Reads go into a copy, so
 * a failure leaves the obstacle unchanged.
 */
#include "game/match/model/XJObstacleModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJObstacleModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJObstacleModel r = *this;
    // The shape is reset before reading, so a document without "shape" yields a default shape
    // rather than the previous one.
    r.shape = XJShapeModel();
    // Only key and img use IfPresent and keep earlier values when absent. The other members read
    // as 0 or false, so a missing "sc" gives scale 0, not 1.
    bool ok = R::readString(obj, "key", r.key, W::IfPresent) && R::readString(obj, "img", r.image, W::IfPresent) &&
        R::readFloat(obj, "res", r.restitution, W::Always) && R::readFloat(obj, "fri", r.friction, W::Always) &&
        R::readFloat(obj, "px", r.x, W::Always) && R::readFloat(obj, "py", r.y, W::Always) &&
        R::readBool(obj, "imt", r.isMoving, W::Always);
    // fpx and fpy are read only for a moving obstacle; otherwise finalX and finalY keep the copied
    // values. This mirrors toJson, which writes them only when moving.
    if (ok && r.isMoving) {
        ok = R::readFloat(obj, "fpx", r.finalX, W::Always) && R::readFloat(obj, "fpy", r.finalY, W::Always);
    }
    // "ty" is the one Required member: without it the whole read fails.
    ok = ok && (!obj.HasMember("shape") || r.shape.fromJson(obj["shape"])) && R::readBool(obj, "iA", r.iA, W::Always) &&
        R::readFloat(obj, "sc", r.scale, W::Always) && R::readInt(obj, "ty", r.kind, W::Required) &&
        R::readFloat(obj, "dl", r.delay, W::Always) && R::readFloat(obj, "avel", r.angularVelocity, W::Always) &&
        R::readFloat(obj, "dur", r.duration, W::Always) && R::readFloat(obj, "rot", r.rotation, W::Always) &&
        R::readFloat(obj, "imp", r.impulse, W::Always);
    if (!ok) return false;
    *this = std::move(r);
    return true;
}

// portalTarget and portalRole are neither written nor read, so they survive only on the local
// model.
void XJObstacleModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    if (!key.empty()) obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    if (!image.empty()) obj.AddMember("img", rapidjson::Value(image.c_str(), alloc), alloc);
    obj.AddMember("imt", isMoving, alloc);
    if (isMoving) {
        obj.AddMember("fpx", static_cast<double>(finalX), alloc);
        obj.AddMember("fpy", static_cast<double>(finalY), alloc);
    }
    obj.AddMember("res", static_cast<double>(restitution), alloc);
    obj.AddMember("fri", static_cast<double>(friction), alloc);
    obj.AddMember("px", static_cast<double>(x), alloc);
    obj.AddMember("py", static_cast<double>(y), alloc);
    obj.AddMember("iA", iA, alloc);
    obj.AddMember("sc", static_cast<double>(scale), alloc);
    obj.AddMember("ty", kind, alloc);
    obj.AddMember("dl", static_cast<double>(delay), alloc);
    obj.AddMember("avel", static_cast<double>(angularVelocity), alloc);
    obj.AddMember("dur", static_cast<double>(duration), alloc);
    obj.AddMember("rot", static_cast<double>(rotation), alloc);
    obj.AddMember("imp", static_cast<double>(impulse), alloc);
    rapidjson::Value s(rapidjson::kObjectType);
    shape.toJson(s, alloc);
    obj.AddMember("shape", s, alloc);
}
