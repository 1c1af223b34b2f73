#pragma once
// One body of the match (in practice a ball) and its JSON form.
#include <rapidjson/document.h>

#include <string>

#include "engine/core/math/Vec2.h"
#include "game/match/model/XJShapeModel.h"

struct XJBodyModel {
    std::string body;
    std::string flag;
    std::string key;
    std::string image;
    float density = 0.85f;
    float restitution = 0.4f;
    float impValue = 90.0f;  // carried only
    float friction = 0.4f;
    float dfValue = 0.0f;  // carried only
    float scale = 1.0f;
    dk::Vec2 position;  // start position, set at run time, never in JSON
    float dxValue = -1.0f;  // carried only
    float dyValue = -1.0f;  // carried only
    XJShapeModel shape;

    // False for a malformed document; the record is then unchanged.
    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
