/*
 * Implements the typed readers. Each one looks up a member and applies the When rule when it is
 * absent; when it is present, the JSON type is checked before converting, so a wrong type fails
 * without touching the output. Points travel as flat number arrays.
 */
#include "game/match/model/XJJsonReader.h"

#include <cfloat>
#include <cmath>

namespace {

// The member, or null when absent. False when `obj` is not an object.
const rapidjson::Value* member(const rapidjson::Value& obj, const char* key) {
    // RapidJSON's FindMember asserts on a non-object, so the type is tested first.
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// A JSON number a float can hold: larger ones would become infinities in the physics.
bool isFloat(const rapidjson::Value& v) { return v.IsNumber() && std::fabs(v.GetDouble()) <= FLT_MAX; }

}  // namespace

bool XJJsonReader::readFloat(const rapidjson::Value& obj, const char* key, float& out, When when) {
    const auto* v = member(obj, key);
    if (!v) {
        if (when == When::Required) return false;
        if (when == When::Always) out = 0.0f;
        return true;
    }
    // A present member of the wrong type fails under every When, IfPresent and Always included.
    if (!isFloat(*v)) return false;
    out = static_cast<float>(v->GetDouble());
    return true;
}

bool XJJsonReader::readInt(const rapidjson::Value& obj, const char* key, int& out, When when) {
    const auto* v = member(obj, key);
    if (!v) {
        if (when == When::Required) return false;
        if (when == When::Always) out = 0;
        return true;
    }
    // IsInt is false for a number written with a fraction or exponent, so "3.0" fails even though
    // its value is whole.
    if (!v->IsInt()) return false;
    out = v->GetInt();
    return true;
}

bool XJJsonReader::readBool(const rapidjson::Value& obj, const char* key, bool& out, When when) {
    const auto* v = member(obj, key);
    if (!v) {
        if (when == When::Required) return false;
        if (when == When::Always) out = false;
        return true;
    }
    if (!v->IsBool()) return false;
    out = v->GetBool();
    return true;
}

bool XJJsonReader::readString(const rapidjson::Value& obj, const char* key, std::string& out, When when) {
    const auto* v = member(obj, key);
    if (!v) {
        if (when == When::Required) return false;
        if (when == When::Always) out.clear();
        return true;
    }
    if (!v->IsString()) return false;
    // The length is passed so that a string with embedded NUL bytes is copied whole.
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool XJJsonReader::readPoints(const rapidjson::Value& array, std::vector<dk::Vec2>& out) {
    if (!array.IsArray()) return false;
    const auto n = array.Size();
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        // Every element is checked before any is appended, so a failing array leaves out
        // unchanged; [1, 2, 3] appends only (1, 2).
        if (!isFloat(array[i])) return false;
    }
    for (rapidjson::SizeType i = 0; i + 1 < n; i += 2) {
        out.emplace_back(static_cast<float>(array[i].GetDouble()), static_cast<float>(array[i + 1].GetDouble()));
    }
    return true;
}

rapidjson::Value XJJsonReader::writePoints(const std::vector<dk::Vec2>& points,
                                           rapidjson::Document::AllocatorType& alloc) {
    rapidjson::Value arr(rapidjson::kArrayType);
    for (const auto& p : points) {
        // Each float widens exactly to double, so readPoints gives the same points back.
        arr.PushBack(static_cast<double>(p.x), alloc);
        arr.PushBack(static_cast<double>(p.y), alloc);
    }
    return arr;
}
