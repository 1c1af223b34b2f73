/*
 * Reads and writes one throw as a flat JSON object of short keys. fromJson fills a copy of the
 * record and commits it only after every read has succeeded, so a bad field leaves the throw as it
 * was.
 */
#include "game/match/model/XJPlayerAction.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJPlayerAction::fromJson(const rapidjson::Value& obj) {
    // A value that is not an object is not an error: nothing is read and true is answered.
    if (!obj.IsObject()) return true;
    XJPlayerAction a = *this;
    // The && chain stops at the first failed read, so no later key is read once one is malformed.
    const bool ok = R::readBool(obj, "tim", a.final, W::IfPresent) &&
        R::readFloat(obj, "brpx", a.releaseX, W::Always) && R::readFloat(obj, "brpy", a.releaseY, W::Always) &&
        R::readFloat(obj, "bvx", a.velocityX, W::Always) && R::readFloat(obj, "bvy", a.velocityY, W::Always) &&
        R::readInt(obj, "sc", a.score, W::Always) && R::readInt(obj, "ts", a.totalShots, W::Always) &&
        R::readInt(obj, "is", a.inShots, W::Always);
    if (!ok) return false;
    *this = a;
    return true;
}

void XJPlayerAction::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    obj.AddMember("tim", final, alloc);
    obj.AddMember("brpx", static_cast<double>(releaseX), alloc);
    obj.AddMember("brpy", static_cast<double>(releaseY), alloc);
    obj.AddMember("bvx", static_cast<double>(velocityX), alloc);
    obj.AddMember("bvy", static_cast<double>(velocityY), alloc);
    obj.AddMember("sc", score, alloc);
    obj.AddMember("ts", totalShots, alloc);
    obj.AddMember("is", inShots, alloc);
}
