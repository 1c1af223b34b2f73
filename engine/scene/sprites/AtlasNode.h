#pragma once
// A run of equal-sized items cut from one texture (the characters of a character-map label), drawn
// with one quad command. Subclasses write the quads into the node's texture atlas; with a texture of
// premultiplied alpha the node folds its opacity into its colour.
#include <cstdint>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextureProtocol.h"

namespace dk {

class Texture2D;
class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    ~AtlasNode() override;

    // False only when the texture atlas cannot be made.
    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, std::int64_t itemsToRender);

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    using Node::draw;
    // With premultiplied colour the new opacity reaches the colour too.
    void setOpacity(std::uint8_t opacity) override;
    // The colour last given to setColor, without the opacity folded in.
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setColorPremultipliedByOpacity(bool value) override;
    bool isColorPremultipliedByOpacity() const override { return _isOpacityModifyRGB; }

    // Subclasses write the quads here; this one has none to write.
    virtual void updateAtlasValues() {}
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Counts at the next grid computation, which only initialisation runs.
    void setIgnoreContentScale(bool ignore) { _ignoreContentScaleFactor = ignore; }
    // Owned (retained) by the node; borrowed by the caller.
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    std::int64_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(std::int64_t quads) { _quadsToDraw = quads; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    // The command of the last drawn frame.
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

protected:
    AtlasNode() = default;

    void updateBlendFunc();
    void calculateMaxItems();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified{0, 0, 0};
    RefPtr<TextureAtlas> _textureAtlas;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc{0, 0};
    std::int64_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

}  // namespace dk
