#pragma once
// A chain of sensor segments, such as the basket sensors "SBasketS01" and "SBasketS02".
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"

struct XJSensorModel {
    float x = 0.0f;  // carried only
    float y = 0.0f;  // carried only
    std::string key;
    std::vector<dk::Vec2> points;

    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
