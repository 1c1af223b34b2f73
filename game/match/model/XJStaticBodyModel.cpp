/*
 * Reads and writes one static body of the field: key, restitution, friction, position and its
 * shape. Reading works on a copy that replaces the body only when every member has parsed.
 */
#include "game/match/model/XJStaticBodyModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJStaticBodyModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJStaticBodyModel r = *this;
    // The shape starts empty because its fromJson adds to what is there; a body without "shape"
    // ends up with an empty one.
    r.shape = XJShapeModel();
    const bool ok = R::readString(obj, "key", r.key, W::IfPresent) &&
        R::readFloat(obj, "res", r.restitution, W::Always) && R::readFloat(obj, "fri", r.friction, W::Always) &&
        R::readFloat(obj, "dx", r.x, W::Always) && R::readFloat(obj, "dy", r.y, W::Always) &&
        (!obj.HasMember("shape") || r.shape.fromJson(obj["shape"]));
    if (!ok) return false;
    *this = std::move(r);
    return true;
}

void XJStaticBodyModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    if (!key.empty()) obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    obj.AddMember("res", static_cast<double>(restitution), alloc);
    obj.AddMember("fri", static_cast<double>(friction), alloc);
    obj.AddMember("dx", static_cast<double>(x), alloc);
    obj.AddMember("dy", static_cast<double>(y), alloc);
    // The shape is always written, as {} when none of its three forms is set.
    rapidjson::Value s(rapidjson::kObjectType);
    shape.toJson(s, alloc);
    obj.AddMember("shape", s, alloc);
}
