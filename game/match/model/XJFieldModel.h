#pragma once
// The field or challenge of a match and its rules.
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"

struct XJFieldModel {
    enum FieldType { classic = 0, street = 1, jupiter = 2, storm = 3 };

    std::string key;
    int type = classic;
    std::string image;
    std::string fileName;
    float gravity = -9.8f;
    float ballLifeTime = 4.0f;
    int minBaskets = -1;
    int maxAttempts = -1;
    int ballsPerAttempt = 1;
    int maxTime = 90;
    int minScore = -1;
    int bonusTime = 0;
    // Areas the ball is thrown from: two opposite corners each, in screen points.
    std::vector<std::vector<dk::Vec2>> spawnAreas;
    int spawnIndex = 0;
    bool hoopInMotion = false;
    float maxIncreaseX = 0.0f;
    float maxIncreaseY = 0.0f;
    float timeH = 0.0f;
    float timeV = 0.0f;
    float delay = 0.0f;
    bool changingForces = false;
    bool cleanShot = false;

    // False for a malformed document; the record is then unchanged.
    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
