#include "engine/platform/Device.h"

#include <SDL2/SDL.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/base/MallocPtr.h"
#include "engine/platform/linux/SystemFontText.h"

namespace dk {

namespace {

int s_dpi = -1;

// The font name may be a path to a font file: only its last component without extension counts.
std::string fontNameFromDefinition(const std::string& name) {
    std::string base = name;
    const std::size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
    return base;
}

unsigned toUnsigned(float v) {
    // Negative (and NaN) sizes mean "no box" in that direction.
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967295.0f) return 4294967295u;
    return unsigned(v);
}

struct Fit {
    Size textSize;
    int fontSize;
};

// The font shrinks one point at a time until the text fits inside W x H; a zero side takes the
// length measured at the first size tried.
Fit shrinkToFit(SystemFontText& text, int startSize, float W, float H, bool wrap) {
    int s = startSize + 1;
    Size m(W + 1, H + 1);
    while (true) {
        if (m.width <= W && m.height <= H) return {m, s};
        while (true) {
            --s;
            if (s < 0) return {Size::ZERO, -1};
            const Size measured = text.measure(s, wrap ? W : 0.0f);
            if (measured.width == 0.0f || measured.height == 0.0f) continue;
            if (W <= 0) W = measured.width;
            if (H <= 0) H = measured.height;
            m = measured;
            break;
        }
        if (s < 1) return {m, 0};
    }
}

}  // namespace

int Device::getDPI() {
    if (s_dpi != -1) return s_dpi;
    float ddpi = 0.0f;
    // SDL answers only once its video part runs and only when the display reports a size.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f &&
        std::isfinite(ddpi))
        s_dpi = int(ddpi);
    else
        s_dpi = 160;
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool /*enabled*/) {}

void Device::setAccelerometerInterval(float /*interval*/) {}

Data Device::getTextureDataForText(const char* text, const TextDefinition& def, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha) {
    Data result;
    if (!text) return result;

    SystemFontText font;
    if (!font.init(fontNameFromDefinition(def.fontName), text)) return result;

    const unsigned code = static_cast<unsigned>(align);
    const unsigned horizontal = code & 0x0F;
    const unsigned vertical = (code >> 4) & 0x0F;
    const int paragraphAlign = horizontal == 2 ? 2 : horizontal == 3 ? 1 : 0;

    const unsigned W = toUnsigned(def.dimensions.width);
    const unsigned H = toUnsigned(def.dimensions.height);
    int fontSize = def.fontSize;
    Size measured;
    if (def.overflow == 2) {
        const Fit fit = shrinkToFit(font, fontSize, float(W), float(H), def.enableWrap);
        measured = fit.textSize;
        fontSize = fit.fontSize;
    } else {
        float limitWidth = W != 0 ? float(W) : 0.0f;
        // Clamp mode measures unwrapped lines unless wrapping is on.
        if (def.overflow == 1 && !def.enableWrap) limitWidth = 0.0f;
        const Size m = font.measure(fontSize, limitWidth);
        measured = Size(std::ceil(m.width), std::ceil(m.height));
    }
    const float w = measured.width;
    const float h = measured.height;
    if (!(w > 0.0f) || !(h > 0.0f)) return result;

    const float boxWidth = W != 0 ? float(W) : w;
    const float boxHeight = H != 0 ? float(H) : h;
    float x = 0.0f;
    float y = 0.0f;
    if (horizontal == 2)
        x = boxWidth - w;
    else if (horizontal == 3)
        x = (boxWidth - w) / 2;
    if (vertical == 2)
        y = boxHeight - h;
    else if (vertical == 3)
        y = (boxHeight - h) / 2;

    const double pixelWidth = std::trunc(double(boxWidth));
    const double pixelHeight = std::trunc(double(boxHeight));
    // A box too large to address is refused like a failed allocation.
    if (pixelWidth < 1 || pixelHeight < 1 || pixelWidth * pixelHeight * 4.0 > double(INT32_MAX)) return result;
    const int pw = int(pixelWidth);
    const int ph = int(pixelHeight);
    const std::size_t bytes = std::size_t(pw) * std::size_t(ph) * 4;
    MallocPtr<unsigned char> buffer(static_cast<unsigned char*>(std::calloc(bytes, 1)));
    if (!buffer) return result;

    if (def.strokeEnabled && def.strokeSize > 0.0f) {
        const Color4F stroke(def.strokeColor.r / 255.0f, def.strokeColor.g / 255.0f, def.strokeColor.b / 255.0f,
                             def.strokeAlpha / 255.0f);
        font.draw(buffer.get(), pw, ph, x, y, w, h, fontSize, paragraphAlign, stroke, def.strokeSize);
    }
    const Color4F fill(def.fontFillColor.r / 255.0f, def.fontFillColor.g / 255.0f, def.fontFillColor.b / 255.0f,
                       def.fontAlpha / 255.0f);
    font.draw(buffer.get(), pw, ph, x, y, w, h, fontSize, paragraphAlign, fill, 0.0f);

    width = pw;
    height = ph;
    // The data takes the buffer over.
    result.fastSet(buffer.release(), int64_t(bytes));
    hasPremultipliedAlpha = true;
    return result;
}

}  // namespace dk
