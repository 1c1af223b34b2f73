/*
 * Reads and writes a body record's JSON through the shared reader, all or nothing. fromJson fills
 * a copy and assigns it back only when every read succeeds. toJson always writes every number but
 * skips empty strings.
 */
#include "game/match/model/XJBodyModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

bool XJBodyModel::fromJson(const rapidjson::Value& obj) {
    // A value that is not an object counts as nothing to read: the record stays as it is and the
    // call succeeds.
    if (!obj.IsObject()) return true;
    // The copy starts from the current record, but df falls back to 1 and the shape to a default
    // one unless the document gives them.
    XJBodyModel r = *this;
    r.dfValue = 1.0f;
    r.shape = XJShapeModel();
    // The && chain stops at the first failed read and the record stays untouched; the shape is
    // read only when its key exists.
    const bool ok = R::readString(obj, "body", r.body, W::IfPresent) &&
        R::readString(obj, "flag", r.flag, W::IfPresent) && R::readString(obj, "key", r.key, W::IfPresent) &&
        R::readString(obj, "img", r.image, W::IfPresent) && R::readFloat(obj, "den", r.density, W::Always) &&
        R::readFloat(obj, "res", r.restitution, W::Always) && R::readFloat(obj, "imp", r.impValue, W::Always) &&
        R::readFloat(obj, "df", r.dfValue, W::IfPresent) && R::readFloat(obj, "fri", r.friction, W::Always) &&
        R::readFloat(obj, "dx", r.dxValue, W::Always) && R::readFloat(obj, "dy", r.dyValue, W::Always) &&
        (!obj.HasMember("shape") || r.shape.fromJson(obj["shape"])) && R::readFloat(obj, "sc", r.scale, W::Always);
    if (!ok) return false;
    *this = std::move(r);
    return true;
}

void XJBodyModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    auto str = [&](const char* k, const std::string& v) {
        if (!v.empty()) obj.AddMember(rapidjson::StringRef(k), rapidjson::Value(v.c_str(), alloc), alloc);
    };
    str("body", body);
    str("flag", flag);
    str("key", key);
    str("img", image);
    obj.AddMember("den", static_cast<double>(density), alloc);
    obj.AddMember("res", static_cast<double>(restitution), alloc);
    obj.AddMember("imp", static_cast<double>(impValue), alloc);
    // Written even at the member default 0, so such a record reads back with df 0, not the
    // fallback 1.
    obj.AddMember("df", static_cast<double>(dfValue), alloc);
    obj.AddMember("fri", static_cast<double>(friction), alloc);
    obj.AddMember("dx", static_cast<double>(dxValue), alloc);
    obj.AddMember("dy", static_cast<double>(dyValue), alloc);
    obj.AddMember("sc", static_cast<double>(scale), alloc);
    // The shape is always written as an object, even a default one.
    rapidjson::Value s(rapidjson::kObjectType);
    shape.toJson(s, alloc);
    obj.AddMember("shape", s, alloc);
}
