#pragma once
// A fixed-grid label: one cell of a character image per byte of its text, without layout, kerning
// or effects (the director's frame statistics). Cell n of the grid, counted row by row, shows the
// byte first character + n (modulo 256).

#include <string>

#include "engine/scene/sprites/AtlasNode.h"
#include "engine/text/LabelProtocol.h"

namespace dk {

class Texture2D;

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // An empty label, autoreleased; initWithTexture gives it its grid.
    static LabelAtlas* create();

    // Cells of itemWidth x itemHeight (points, or pixels when the content scale is ignored); false
    // when the texture atlas cannot be made.
    bool initWithTexture(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    using AtlasNode::initWithTexture;

    // Rewrites the quads. A text longer than the atlas can ever hold shows as much as fits.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void updateColor() override;
    std::string getDescription() const override;

    ~LabelAtlas() override;

protected:
    LabelAtlas() = default;

private:
    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace dk
