#pragma once

namespace dk::ui {

// Space kept around a widget by the layout managers, in points.
struct Margin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void setMargin(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr bool operator==(const Margin&) const = default;

    static const Margin ZERO;
};

inline constexpr Margin Margin::ZERO{};

}  // namespace dk::ui
