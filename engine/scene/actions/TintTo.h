#pragma once
// Colour over time, channel by channel.
#include <cstdint>

#include "engine/core/math/Color.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class TintTo : public ActionInterval {
public:
    // Duration in seconds; channels 0 to 255.
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);

    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;

private:
    Color3B _to;
    Color3B _from;
};

}  // namespace dk
