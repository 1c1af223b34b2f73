#pragma once
// One throw and its "action" JSON form.
#include <rapidjson/document.h>

struct XJPlayerAction {
    float releaseX = 0.0f;  // points relative to the visible origin
    float releaseY = 0.0f;
    float velocityX = 0.0f;  // metres per second
    float velocityY = 0.0f;
    int score = 0;
    int inShots = 0;
    int totalShots = 0;
    bool final = false;  // the sender's final score

    // False for a malformed document; the record is then unchanged. Without "tim" the final flag
    // keeps its value.
    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
