#pragma once
// Opacity over time. A fade made by reversing a FadeIn or FadeOut returns to the opacity its
// counterpart started from, read when the reversed fade starts; it keeps that counterpart alive.
#include <cstdint>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/actions/ActionInterval.h"

namespace dk {

class FadeTo : public ActionInterval {
public:
    // Duration in seconds; opacity 0 (clear) to 255 (opaque).
    static FadeTo* create(float duration, std::uint8_t opacity);

    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    bool initWithDuration(float duration, std::uint8_t opacity);
    static std::uint8_t fromOpacityOf(const FadeTo* fade) { return fade->_fromOpacity; }

    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;
};

// To 255, or back to where the fade it reverses started.
class FadeIn : public FadeTo {
public:
    // Duration in seconds.
    static FadeIn* create(float duration);
    ~FadeIn() override;

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // Retained; null unless this fade was made by a reverse.
    void setReverseAction(FadeTo* action);

protected:
    FadeIn() = default;

private:
    RefPtr<FadeTo> _reverseAction;
};

// To 0, or back to where the fade it reverses started.
class FadeOut : public FadeTo {
public:
    // Duration in seconds.
    static FadeOut* create(float duration);
    ~FadeOut() override;

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // Retained; null unless this fade was made by a reverse.
    void setReverseAction(FadeTo* action);

protected:
    FadeOut() = default;

private:
    RefPtr<FadeTo> _reverseAction;
};

}  // namespace dk
