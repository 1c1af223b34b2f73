/*
 * Reads and writes an edge record's JSON, all or nothing: fromJson fills a copy and assigns it
 * only if every read succeeds. toJson leaves out false flags and zero coefficients.
 */
#include "game/match/model/XJEdgeModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJEdgeModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJEdgeModel e = *this;
    // Points are cleared on the copy, so a document without "p" yields an edge with no points.
    e.points.clear();
    const bool ok = R::readBool(obj, "l", e.l, W::Always) && R::readBool(obj, "r", e.r, W::Always) &&
        R::readFloat(obj, "rest", e.restitution, W::IfPresent) && R::readFloat(obj, "fr", e.friction, W::IfPresent) &&
        R::readString(obj, "key", e.key, W::Always) && (!obj.HasMember("p") || R::readPoints(obj["p"], e.points));
    if (!ok) return false;
    *this = std::move(e);
    return true;
}

void XJEdgeModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    if (l) obj.AddMember("l", true, alloc);
    if (r) obj.AddMember("r", true, alloc);
    // A zero restitution or friction is left out, just as false flags are.
    if (restitution != 0.0f) obj.AddMember("rest", static_cast<double>(restitution), alloc);
    if (friction != 0.0f) obj.AddMember("fr", static_cast<double>(friction), alloc);
    obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    // The key and the points are always written, even when empty.
    obj.AddMember("p", XJJsonReader::writePoints(points, alloc), alloc);
}
