/*
 * Reads and writes one force area as JSON, reading into a copy that replaces the record only when
 * every member reads.
 */
#include "game/match/model/XJForceModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJForceModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJForceModel f = *this;
    // The shape is reset first, so an entry without "shape" gets an empty shape rather than
    // keeping the one this record had.
    f.shape = XJShapeModel();
    const bool ok = R::readFloat(obj, "x", f.x, W::Always) && R::readFloat(obj, "y", f.y, W::Always) &&
        R::readFloat(obj, "fx", f.forceX, W::Always) && R::readFloat(obj, "fy", f.forceY, W::Always) &&
        R::readBool(obj, "kill", f.kill, W::Always) && R::readString(obj, "key", f.key, W::Always) &&
        (!obj.HasMember("shape") || f.shape.fromJson(obj["shape"]));
    if (!ok) return false;
    *this = std::move(f);
    return true;
}

void XJForceModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    obj.AddMember("x", static_cast<double>(x), alloc);
    obj.AddMember("y", static_cast<double>(y), alloc);
    obj.AddMember("fx", static_cast<double>(forceX), alloc);
    obj.AddMember("fy", static_cast<double>(forceY), alloc);
    // "kill" is written only when set, and an absent "kill" reads as false.
    if (kill) obj.AddMember("kill", true, alloc);
    obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    rapidjson::Value s(rapidjson::kObjectType);
    shape.toJson(s, alloc);
    obj.AddMember("shape", s, alloc);
}
