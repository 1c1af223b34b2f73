#pragma once
// Reading side of the match's JSON forms. Every member's type is checked before its value is
// taken, so a peer's document with a wrong type is refused instead of tripping RapidJSON's
// asserts; a float or a point takes only numbers a float can hold. The functions answer false for
// a malformed member and leave `out` alone then. Text becomes a document only through
// dk::parseJson, whose depth limit bounds every walk here.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"

class XJJsonReader {
public:
    enum class When {
        Always,  // absent reads as 0 / false / empty
        IfPresent,  // absent leaves the value as it was
        Required,  // absent is malformed
    };

    static bool readFloat(const rapidjson::Value& obj, const char* key, float& out, When when);
    // A JSON integer in the signed 32-bit range.
    static bool readInt(const rapidjson::Value& obj, const char* key, int& out, When when);
    static bool readBool(const rapidjson::Value& obj, const char* key, bool& out, When when);
    static bool readString(const rapidjson::Value& obj, const char* key, std::string& out, When when);

    // A flat array of numbers x0, y0, x1, y1 ...; an odd last number is ignored. Points are appended.
    static bool readPoints(const rapidjson::Value& array, std::vector<dk::Vec2>& out);
    static rapidjson::Value writePoints(const std::vector<dk::Vec2>& points, rapidjson::Document::AllocatorType& alloc);
};
