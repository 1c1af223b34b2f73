/*
 * Tints a node from its colour at start to a fixed target colour, blending each channel linearly
 * with the progress. startWithTarget has to run before update because it records the start colour.
 */
#include "engine/scene/actions/TintTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace dk {

namespace {

std::uint8_t channelAt(std::uint8_t from, std::uint8_t to, float t) {
    // The linear blend is truncated toward zero: going from 0 to 255 at t 0.5 gives 127.5, which
    // is stored as 127.
    const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

}  // namespace

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* action = new (std::nothrow) TintTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_to = color;
    action->autorelease();
    return action;
}

TintTo* TintTo::clone() const { return create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a target the start colour keeps whatever value it had before.
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(
        Color3B(channelAt(_from.r, _to.r, t), channelAt(_from.g, _to.g, t), channelAt(_from.b, _to.b, t)));
}

}  // namespace dk
