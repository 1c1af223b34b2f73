#pragma once
// A static circle body of the field, such as "SBBasketHoop" (JSON "sBodies").
#include <rapidjson/document.h>

#include <string>

#include "game/match/model/XJShapeModel.h"

struct XJStaticBodyModel {
    XJShapeModel shape;
    float x = 0.0f;
    float y = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    std::string key;

    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
