#pragma once
// A force area of the field, such as the storm wind "storm".
#include <rapidjson/document.h>

#include <string>

#include "game/match/model/XJShapeModel.h"

struct XJForceModel {
    std::string key;
    float forceX = 0.0f;
    float forceY = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    XJShapeModel shape;
    bool kill = false;

    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
