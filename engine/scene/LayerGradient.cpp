/*
 * Builds a gradient over the colour layer's four corners: the base class writes flat colours and
 * positions, then updateColor overwrites each corner's colour with a blend between the start
 * colour (the node's displayed colour) and the end colour along a normalised direction. Each
 * setter stores its value and calls updateColor right away, so corner colours always match the
 * current fields.
 */
#include "engine/scene/LayerGradient.h"

#include <cmath>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/StringUtils.h"

namespace dk {

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::string LayerGradient::getDescription() const { return StringUtils::format("<LayerGradient | Tag = %d>", _tag); }

// The default is opaque black at both ends, pointing down.
bool LayerGradient::init() { return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f)); }

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& along) {
    // The end colour and both alphas are kept here; only the start RGB goes to the node's own
    // colour, and its opacity is passed to the base init as 255.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = along;
    _compressedInterpolation = true;
    const Size& win = _director->getWinSize();
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255), win.width, win.height);
}

void LayerGradient::updateColor() {
    LayerColor::updateColor();

    // A zero-length direction leaves the flat colour the base class just wrote.
    const float h = _alongVector.length();
    if (h == 0.0f) return;

    constexpr float c = 1.4142135f;
    constexpr float twoC = 2.828427f;
    // Example: along (0,-1) gives u (0,-1), and compression scales it by 1.4142/1 to (0,-1.4142).
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    // Compressed: the colours reach the corners exactly whatever the direction.
    if (_compressedInterpolation) {
        const float factor = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * factor, u.y * factor);
    }

    // The displayed opacity already holds any cascaded parent opacity, so it scales both end
    // alphas.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacity / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);
    // mix(1) gives the start colour and mix(0) the end colour.
    auto mix = [&](float f) {
        return Color4F(E.r + (S.r - E.r) * f, E.g + (S.g - E.g) * f, E.b + (S.b - E.b) * f, E.a + (S.a - E.a) * f);
    };
    // Tracing u (0,-1.4142): corner (0,0) gets f 0, the end colour, and corner (0,h) gets f 1, the
    // start colour. A downward vector therefore runs from start at the top to end at the bottom.
    _squareColors[0] = mix((c + u.x + u.y) / twoC);
    _squareColors[1] = mix((c - u.x + u.y) / twoC);
    _squareColors[2] = mix((c + u.x - u.y) / twoC);
    _squareColors[3] = mix((c - u.x - u.y) / twoC);
}

void LayerGradient::setEndColor(const Color3B& color) {
    _endColor = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& along) {
    _alongVector = along;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed) {
    _compressedInterpolation = compressed;
    updateColor();
}

}  // namespace dk
