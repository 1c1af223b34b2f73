#pragma once
// An entry the menus offer and a match is built from: a ball, a field or challenge, a meteorite or
// an online level.
#include <functional>
#include <string>

class XJGameItem {
public:
    virtual ~XJGameItem() = default;

    std::string key;
    std::string title;
    std::string description;
    std::string image;
    bool rewardedVideo = false;
    std::function<void()> onCompleted;  // called by the challenge flow when the challenge is met
};
