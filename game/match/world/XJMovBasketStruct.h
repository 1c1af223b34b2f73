#pragma once
// The visible basket: hoop, backboard and the half backboard in front of the ball, and on the
// classic court a wheeled stand with its shadow, or on the Jupiter field a rocket hoop with an
// engine flame, an exhaust and a shadow on the ground. Its sprites are listed as named parts for
// the moving-hoop controller.
#include <functional>
#include <vector>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "game/match/world/XJBasketPart.h"

namespace dk {
class Sprite;
}

class XJMovBasketStruct : public dk::Node {
public:
    // Share of the exhaust's particles kept on a low-end device.
    static constexpr float kLowEndEngineShare = 0.3f;

    static XJMovBasketStruct* create();
    ~XJMovBasketStruct() override;

    // `position` (scene points plus the visible origin) comes back without the visible origin.
    // Field type 0 builds the classic basket, 2 the Jupiter one, any other nothing. The hoop and the
    // half backboard go to `layer`, the rest is this node's.
    void initBasket(dk::Vec2& position, dk::Node* layer, int fieldType, float groundHeight);
    void initClassicBasket(const dk::Vec2& position, dk::Node* layer);
    void initJupiterBasket(const dk::Vec2& position, dk::Node* layer, float groundHeight);

    const std::vector<XJBasketPart>& getParts() const { return parts_; }
    int getFieldType() const { return fieldType_; }
    // The Jupiter engine's flame, null elsewhere.
    dk::Sprite* getEngineFlame() const { return flame_; }

    // Set by the Jupiter basket: the field scene calls them on "GAMEPLAY_SPACE_ENGINE_ON" / "_OFF".
    std::function<void()> engineOnCallback;
    std::function<void()> engineOffCallback;

protected:
    XJMovBasketStruct() = default;

private:
    // Where hoop, backboard and half backboard go: frame names and the backboard's and half's shifts
    // as shares of their own sizes.
    struct FrontLayout {
        const char* hoopFrame;
        const char* backboardFrame;
        const char* halfFrame;
        float backboardX, backboardY, halfX;
    };
    struct Front {
        dk::Sprite* hoop = nullptr;
        dk::Sprite* backboard = nullptr;
        dk::Sprite* half = nullptr;
    };
    Front buildFront(const dk::Vec2& position, dk::Node* layer, const FrontLayout& layout);

    std::vector<XJBasketPart> parts_;
    int fieldType_ = 0;
    dk::Sprite* flame_ = nullptr;  // a child of the half backboard
};
