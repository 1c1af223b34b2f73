/*
 * Reads and writes the field record of a match as JSON with short member names. fromJson reads
 * into a copy and assigns it back only when every read succeeds, so a failed read leaves the
 * record whole. Members such as fileName, spawnAreas and the hoop motion are neither read nor
 * written here.
 */
#include "game/match/model/XJFieldModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJFieldModel::fromJson(const rapidjson::Value& obj) {
    // A value that is not an object is accepted as it stands: the record keeps its members and the
    // call answers true.
    if (!obj.IsObject()) return true;
    XJFieldModel f = *this;
    // Absent members read 0 rather than the defaults: the peer's field is taken as sent.
    const bool ok = R::readString(obj, "key", f.key, W::Required) && R::readInt(obj, "fType", f.type, W::Required) &&
        R::readString(obj, "img", f.image, W::Required) && R::readFloat(obj, "gravity", f.gravity, W::Always) &&
        R::readFloat(obj, "blt", f.ballLifeTime, W::Always) && R::readInt(obj, "miCan", f.minBaskets, W::Always) &&
        R::readInt(obj, "maAtt", f.maxAttempts, W::Always) &&
        R::readInt(obj, "maBallAtt", f.ballsPerAttempt, W::Always) && R::readInt(obj, "maTime", f.maxTime, W::Always) &&
        R::readInt(obj, "miScr", f.minScore, W::Always) && R::readInt(obj, "btSec", f.bonusTime, W::Always) &&
        R::readBool(obj, "cfo", f.changingForces, W::Always);
    if (!ok) return false;
    *this = std::move(f);
    return true;
}

void XJFieldModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    obj.AddMember("key", rapidjson::Value(key.c_str(), alloc), alloc);
    obj.AddMember("fType", type, alloc);
    obj.AddMember("img", rapidjson::Value(image.c_str(), alloc), alloc);
    obj.AddMember("gravity", static_cast<double>(gravity), alloc);
    obj.AddMember("blt", static_cast<double>(ballLifeTime), alloc);
    obj.AddMember("miCan", minBaskets, alloc);
    obj.AddMember("maAtt", maxAttempts, alloc);
    obj.AddMember("maBallAtt", ballsPerAttempt, alloc);
    obj.AddMember("maTime", maxTime, alloc);
    obj.AddMember("miScr", minScore, alloc);
    obj.AddMember("btSec", bonusTime, alloc);
    // "cfo" is written only when true; reading treats its absence as false, so both states come
    // back the same.
    if (changingForces) obj.AddMember("cfo", true, alloc);
}
