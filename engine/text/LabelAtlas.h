#pragma once
// Fixed-grid label drawn from a character atlas. Placeholder: it keeps its text; the grid and its
// quads arrive with the full class.

#include <string>

#include "engine/scene/Node.h"

namespace dk {

class Texture2D;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create();

    bool initWithTexture(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual void setString(const std::string& text) { _string = text; }
    const std::string& getString() const { return _string; }
    void setIgnoreContentScale(bool ignore) { _ignoreContentScale = ignore; }

private:
    std::string _string;
    bool _ignoreContentScale = false;
};

}  // namespace dk
