/*
 * Reads and writes a sensor's position, key and chain of points as JSON. fromJson works on a copy
 * and commits it only when every read succeeds.
 */
#include "game/match/model/XJSensorModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJSensorModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJSensorModel r = *this;
    // The copy's points are cleared so that a document without "p" gives an empty chain rather
    // than keeping the old points.
    r.points.clear();
    const bool ok = R::readFloat(obj, "x", r.x, W::Always) && R::readFloat(obj, "y", r.y, W::Always) &&
        R::readString(obj, "key", r.key, W::Always) && (!obj.HasMember("p") || R::readPoints(obj["p"], r.points));
    if (!ok) return false;
    *this = std::move(r);
    return true;
}

void XJSensorModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    obj.AddMember("x", static_cast<double>(x), alloc);
    obj.AddMember("y", static_cast<double>(y), alloc);
    obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    obj.AddMember("p", XJJsonReader::writePoints(points, alloc), alloc);
}
