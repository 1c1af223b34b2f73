/*
 * Parses property-list text into points, sizes and rectangles. Points and sizes go straight
 * through parsePair. rectFromString cuts off the outer braces and hands each half to parsePair, so
 * any malformed part gives a zero value.
 */
#include "engine/core/math/GeometryText.h"

#include "engine/core/base/NumberUtils.h"

namespace dk {

namespace {

// The pair form "{a,b}": exactly two non-empty pieces between the first '{' and the first '}'.
bool parsePair(const std::string& text, float* first, float* second) {
    if (text.empty()) return false;
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;

    // Example: "{3,4}" gives inner "3,4"; braces nested inside are rejected.
    const std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;

    const size_t comma = inner.find(',');
    // "{1,2,3}" fails here on the second comma, and "{3,}" fails below on the empty piece.
    if (comma == std::string::npos || inner.find(',', comma + 1) != std::string::npos) return false;
    const std::string a = inner.substr(0, comma);
    const std::string b = inner.substr(comma + 1);
    if (a.empty() || b.empty()) return false;

    *first = static_cast<float>(textToDouble(a.c_str()));
    *second = static_cast<float>(textToDouble(b.c_str()));
    return true;
}

}  // namespace

Vec2 vec2FromString(const std::string& text) {
    float x = 0.0f, y = 0.0f;
    if (!parsePair(text, &x, &y)) return Vec2();
    return Vec2(x, y);
}

Size sizeFromString(const std::string& text) {
    float w = 0.0f, h = 0.0f;
    if (!parsePair(text, &w, &h)) return Size::ZERO;
    return Size(w, h);
}

Rect rectFromString(const std::string& text) {
    if (text.empty()) return Rect::ZERO;
    const size_t open = text.find('{');
    size_t close = std::string::npos;
    // Finds the third '}', the one closing the outer pair of "{{x,y},{w,h}}". With fewer than
    // three, close stays npos and the text is rejected.
    for (int seen = 0, pos = 0; seen < 3; ++seen) {
        close = text.find('}', pos);
        if (close == std::string::npos) break;
        pos = static_cast<int>(close) + 1;
    }
    if (open == std::string::npos || close == std::string::npos) return Rect::ZERO;
    if (close < open) return Rect::ZERO;

    const std::string inner = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) return Rect::ZERO;
    // Example: "{{1,2},{3,4}}" gives inner "{1,2},{3,4}"; the first '}' is at 4 and the comma
    // after it at 5, which splits "{1,2}" from "{3,4}".
    const size_t comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) return Rect::ZERO;

    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    // Each half must itself be a valid pair, so "{{1,2},{3}}" gives Rect::ZERO.
    if (!parsePair(inner.substr(0, comma), &x, &y)) return Rect::ZERO;
    if (!parsePair(inner.substr(comma + 1), &w, &h)) return Rect::ZERO;
    return Rect(x, y, w, h);
}

}  // namespace dk
