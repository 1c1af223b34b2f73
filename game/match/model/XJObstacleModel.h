#pragma once
// A moving or special body of the field (JSON "kBodies"): walls, springs, bombs, portals, meteorites.
#include <rapidjson/document.h>

#include <string>

#include "game/match/model/XJShapeModel.h"

struct XJObstacleModel {
    // The numbers of "ty" and of the layouts' roles; a meteorite may also come as kind 2.
    enum Kind : int { kindMeteorite = 1, kindWall = 3, kindSpring = 4, kindBomb = 6, kindPortal = 7 };
    enum PortalRole : int { roleNone = 0, roleSender = 1, roleReceiver = 2, roleBoth = 3 };

    std::string key;
    std::string image;
    XJShapeModel shape;
    float x = 0.0f;
    float y = 0.0f;
    float finalX = 0.0f;
    float finalY = 0.0f;
    bool isMoving = false;
    float restitution = 0.0f;
    float friction = 0.0f;
    bool iA = false;  // carried only
    float scale = 1.0f;
    float delay = 0.0f;
    float angularVelocity = 0.0f;
    float duration = 0.0f;
    float rotation = 0.0f;
    float impulse = 0.0f;
    std::string portalTarget;  // layout files only
    int kind = 0;  // 1 and 2 meteorites, 3 wall, 4 spring, 6 bomb, 7 portal
    int portalRole = 0;  // 1 sender, 2 receiver, 3 both; layout files only

    bool fromJson(const rapidjson::Value& obj);
    void toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const;
};
