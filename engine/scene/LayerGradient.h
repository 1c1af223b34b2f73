#pragma once
// A colour layer whose corners run from a start colour (the node's colour) to an end colour along
// a direction.
#include <string>

#include "engine/scene/LayerColor.h"

namespace dk {

class LayerGradient : public LayerColor {
public:
    // Opaque black to opaque black downwards; null when allocation or init fails.
    static LayerGradient* create();

    std::string getDescription() const override;
    bool init() override;
    using LayerColor::initWithColor;
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& along);
    void updateColor() override;

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    std::uint8_t getStartOpacity() const { return _startOpacity; }
    std::uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& along);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient() = default;

    Color3B _endColor{0, 0, 0};
    std::uint8_t _startOpacity = 255;
    std::uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

}  // namespace dk
