/*
 * A width and height pair with component-wise arithmetic, an exact == and a tolerant equals().
 */
#pragma once

namespace dk {

class Size {
public:
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // Both components within the machine epsilon.
    bool equals(const Size& other) const;

    // Nothing is clamped, so subtracting a larger size gives negative dimensions.
    constexpr Size operator+(const Size& s) const { return {width + s.width, height + s.height}; }
    constexpr Size operator-(const Size& s) const { return {width - s.width, height - s.height}; }
    constexpr Size operator*(float a) const { return {width * a, height * a}; }
    // A zero divisor gives infinities, as float division does.
    constexpr Size operator/(float a) const { return {width / a, height / a}; }
    // Exact float comparison: 1.0f and 1.0000001f differ here but are equal under equals().
    constexpr bool operator==(const Size& s) const { return width == s.width && height == s.height; }
    constexpr bool operator!=(const Size& s) const { return !(*this == s); }

    static const Size ZERO;
};

// The inline constexpr definition keeps ZERO usable at compile time without a separate definition.
inline constexpr Size Size::ZERO{0.0f, 0.0f};

}  // namespace dk
