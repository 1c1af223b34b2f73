#pragma once
// A timed list of sprite frames. Each entry lasts its own number of delay units; one unit lasts the
// delay per unit in seconds; the list is played `loops` times.
#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/core/base/Vector.h"
#include "engine/scene/Clonable.h"
#include "engine/scene/sprites/AnimationFrame.h"

namespace dk {

class SpriteFrame;

class Animation : public Ref, public Clonable {
public:
    // One entry of one unit per sprite frame.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             std::uint32_t loops = 1);
    // delayPerUnit in seconds: a frame shows for its delay units times it. Autoreleased.
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, std::uint32_t loops = 1);
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit, std::uint32_t loops);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, std::uint32_t loops);

    // Shares the entries (they are not copied); the delay units are summed afresh.
    Animation* clone() const override;

    // Seconds of one pass.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    Vector<AnimationFrame*>& getFrames() { return _frames; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    std::uint32_t getLoops() const { return _loops; }
    void setLoops(std::uint32_t loops) { _loops = loops; }
    // Whether the sprite gets its frame back when the animating action stops.
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

protected:
    Animation() = default;

private:
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    std::uint32_t _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace dk
