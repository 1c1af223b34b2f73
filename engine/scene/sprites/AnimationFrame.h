#pragma once
// One entry of a frame animation: the sprite frame shown, how many delay units it lasts and the user
// information announced when it is shown.
#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/scene/Clonable.h"

namespace dk {

class Node;
class SpriteFrame;

class AnimationFrame : public Ref, public Clonable {
public:
    // The user data of the event sent when a frame with user information is shown.
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null only when allocation fails.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
    ~AnimationFrame() override;

    // A clone of the sprite frame (without its anchor point), the same delay units and a copy of the
    // user information.
    AnimationFrame* clone() const override;

    // Retained by the animation frame; borrowed by the caller.
    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    // Multiples of the animation's delay per unit, not seconds.
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float units) { _delayUnits = units; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& info) { _userInfo = info; }

protected:
    AnimationFrame() = default;

private:
    RefPtr<SpriteFrame> _spriteFrame;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

}  // namespace dk
