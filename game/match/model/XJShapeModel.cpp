/*
 * Reads and writes one collision shape as JSON, taking whichever form comes first in a fixed
 * order: "cr", then "v", then "bw" with "bh". Reading works on a copy that replaces the shape only
 * when every member it reads has parsed.
 */
#include "game/match/model/XJShapeModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;

bool XJShapeModel::fromJson(const rapidjson::Value& obj) {
    if (!obj.IsObject()) return true;
    XJShapeModel read = *this;
    bool ok = true;
    if (obj.HasMember("cr")) {
        ok = XJJsonReader::readFloat(obj, "cr", read.radius, W::Always);
    } else if (obj.HasMember("v")) {
        ok = XJJsonReader::readPoints(obj["v"], read.vertices);
    } else if (obj.HasMember("bw") && obj.HasMember("bh")) {
        ok = XJJsonReader::readFloat(obj, "bw", read.width, W::Always) &&
            XJJsonReader::readFloat(obj, "bh", read.height, W::Always);
    }
    if (!ok) return false;
    *this = std::move(read);
    return true;
}

void XJShapeModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    // Written in the same order as it is read, so a shape with radius 0.5 and vertices set writes
    // only "cr".
    if (radius > 0.0f) {
        obj.AddMember("cr", static_cast<double>(radius), alloc);
    } else if (!vertices.empty()) {
        obj.AddMember("v", XJJsonReader::writePoints(vertices, alloc), alloc);
    } else if (width > 0.0f || height > 0.0f) {
        obj.AddMember("bw", static_cast<double>(width), alloc);
        obj.AddMember("bh", static_cast<double>(height), alloc);
    }
}
