#include "engine/scene/ProgressTimer.h"

#include <new>

#include "engine/scene/Sprite.h"

namespace dk {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer) return nullptr;
    if (sprite) sprite->retain();
    timer->_sprite = sprite;
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (_sprite) _sprite->release();
}

void ProgressTimer::setPercentage(float percentage) {
    if (percentage == _percentage) return;
    _percentage = percentage < 0.0f ? 0.0f : (percentage > 100.0f ? 100.0f : percentage);
}

}  // namespace dk
