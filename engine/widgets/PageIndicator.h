#pragma once
#include <cstddef>
#include <string>

#include "engine/core/base/Vector.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Widget.h"

namespace dk::ui {

// A row of faint dots, one per page, with a bright marker over the dot of the current page. The
// row is centred on the indicator's position; a vertical row runs downwards. The dots are a
// built-in disc unless a picture is named.
class PageIndicator : public ProtectedNode {
public:
    // Null when allocation or init fails.
    static PageIndicator* create();

    ~PageIndicator() override;

    bool init() override;

    // Along x for HORIZONTAL, downwards otherwise; the dots are arranged again.
    void setDirection(ScrollView::Direction direction);
    ScrollView::Direction getDirection() const { return _direction; }

    // Adds dots at the end or removes them from the front until there are `numberOfPages`, then
    // arranges them.
    void reset(std::ptrdiff_t numberOfPages);
    // Moves the marker onto that dot; other indices are ignored.
    void indicate(std::ptrdiff_t index);
    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    // Places the dots one after another, centred on the indicator's position.
    void rearrange();

    // --- looks ---
    // Between neighbouring dots, on top of their unscaled size.
    void setSpacingBetweenIndexNodes(float spacing);
    float getSpacingBetweenIndexNodes() const { return _spacing; }
    // Dots and marker.
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    // Dots and marker from an image file (LOCAL) or a sprite frame (PLIST) instead of the disc; the
    // dots there are made again. An empty name goes back to the disc.
    void setIndexNodesTexture(const std::string& textureName, Widget::TextureResType type);
    bool isUsingDefaultTexture() const { return _useDefaultTexture; }

    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }

protected:
    PageIndicator();

private:
    // A dot or marker picture as the texture settings ask; the disc when the named one cannot be
    // made.
    Sprite* makeIndexSprite() const;
    void increaseNumberOfPagesWithoutArranging();
    void decreaseNumberOfPagesWithoutArranging();
    void replaceMarker();
    void updateMarkerVisibility();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    Vector<Sprite*> _indexNodes;  // also protected children
    Sprite* _currentIndexNode = nullptr;  // protected child
    float _spacing = 6.0f;
    float _indexNodesScale = 1.0f;
    Color3B _indexNodesColor = Color3B(255, 255, 255);
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    Widget::TextureResType _indexNodesTexType = Widget::TextureResType::LOCAL;
};

}  // namespace dk::ui
