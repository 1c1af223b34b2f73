#pragma once
// A collision shape in points: a circle radius, a vertex list or a box; one of the three is set.
#include <rapidjson/document.h>

#include <vector>

#include "engine/core/math/Vec2.h"

struct XJShapeModel {
    float radius = 0.0f;
    std::vector<dk::Vec2> vertices;
    float width = 0.0f;
    float height = 0.0f;

    // Adds to what is there (callers start from an empty shape); false for a malformed member.
    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
