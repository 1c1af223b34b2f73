#pragma once
// A static edge chain of the field, such as "EGround", "EBackboard" or "EBasketHoop".
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"

struct XJEdgeModel {
    std::vector<dk::Vec2> points;
    bool l = false;  // carried only
    bool r = false;  // carried only
    float restitution = 0.0f;
    float friction = 0.0f;
    std::string key;

    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
