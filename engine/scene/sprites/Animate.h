#pragma once
// Plays an animation on a sprite: each frame is shown when the progress within the current pass
// reaches the frame's start fraction (delay units before it / total units). Frames with user
// information announce themselves with the event "DKAnimationFrameDisplayedNotification", whose user
// data is an AnimationFrame::DisplayedEventInfo. Frames added to the animation after the action was
// made are not played by it.
#include <cstdint>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/sprites/AnimationFrame.h"

namespace dk {

class Animation;
class EventCustom;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Null, with a log line, for a null animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    ~Animate() override;

    // Plays a clone of the animation.
    Animate* clone() const override;
    // Clones of the frames in reverse order, with the same timing and loops.
    Animate* reverse() const override;
    // A target that is not a sprite is left alone.
    void startWithTarget(Node* target) override;
    // Puts the sprite's first frame back when the animation asks for it.
    void stop() override;
    void update(float t) override;

    // Retained by the action; borrowed by the caller.
    Animation* getAnimation() const { return _animation; }
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

protected:
    Animate();

private:
    std::vector<float> _splitTimes;  // start fraction of each frame within one pass
    int _nextFrame = 0;
    RefPtr<SpriteFrame> _originalFrame;  // kept only when the animation restores it
    int _currentFrameIndex = 0;
    std::uint32_t _executedLoops = 0;
    RefPtr<Animation> _animation;
    RefPtr<EventCustom> _frameDisplayedEvent;  // made on first use
    AnimationFrame::DisplayedEventInfo _frameDisplayedEventInfo;
};

}  // namespace dk
