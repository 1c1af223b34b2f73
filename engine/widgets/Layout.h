#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/core/math/Rect.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/Widget.h"

namespace dk {
class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;
}

namespace dk::ui {

class Scale9Sprite;

// The container widget. It arranges its widget children (kept where they are, in a column, in a
// row, or relative to its edges and to each other) once per frame at most, just before it is drawn;
// it may clip what it draws to its rectangle through the stencil buffer or the scissor box, paint a
// colour or gradient background and an image behind its children, and hand a directional focus
// move on to the right child.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : std::int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : std::int32_t { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : std::int32_t { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Null when allocation or init fails.
    static Layout* create();

    ~Layout() override;

    // Sized 0 x 0 and anchored at its lower-left corner; it never adapts its size to a renderer.
    bool init() override;
    std::string getDescription() const override;

    // --- clipping ---
    virtual void setClippingEnabled(bool enabled);
    bool isClippingEnabled() const override { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // This layout's rectangle in world points, cut down to every clipping layout above it. Cached:
    // worked out again after a size change, on entering, and when a scissor-clipped visit sees the
    // transform change.
    const Rect& getClippingRect();

    // --- arrangement ---
    // Widget children that lack the parameter the new type reads are given one.
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout() { _doLayoutDirty = true; }
    // Arranges the children when something changed since the last pass.
    void doLayout() override;
    // A fresh manager for the current type (autoreleased), null for ABSOLUTE.
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    // --- background ---
    // An empty name is ignored.
    void setBackGroundImage(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // The solid colour.
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _color; }
    // The gradient's two colours.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _startColor; }
    const Color3B& getBackGroundEndColor() const { return _endColor; }
    void setBackGroundColorOpacity(std::uint8_t opacity);
    std::uint8_t getBackGroundColorOpacity() const { return _colorOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }

    // --- focus ---
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Chooses the child index that receives the focus handed into this layout.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // --- children: widgets get the layout parameter the current type reads ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;

    // --- node ---
    // Children share the layout's global order.
    void setGlobalZOrder(float z) override;
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;

protected:
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Focus search helpers.
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    static bool isLastWidgetInContainer(Widget* widget, FocusDirection direction);
    static bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction);
    // The size a focus search measures this layout by: its children's sizes summed.
    Size getLayoutAccumulatedSize() const;

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;  // protected child
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor{255, 255, 255};
    std::uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;  // protected child
    LayerGradient* _gradientRender = nullptr;  // protected child
    Color3B _color{255, 255, 255};
    Color3B _startColor{255, 255, 255};
    Color3B _endColor{255, 255, 255};
    Vec2 _alongVector{0.0f, -1.0f};
    std::uint8_t _colorOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;  // retained while stencil clipping is on
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;  // not owned
    bool _clippingRectDirty = true;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;

private:
    void supplyTheLayoutParameterLackingToChild(Widget* child);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    void setStencilClippingSize();
    void addBackGroundImage();
    void updateBackGroundImageSize();
    void removeBackGroundLayers(BackGroundColorType type);
    Vec2 getWorldCenterPoint(Widget* widget) const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    Widget* findFirstNonLayoutWidget();
    int findFirstFocusEnabledWidgetIndex();
    bool checkFocusEnabledChild() const;
    // The first widget child at or after the index, else the first one before it; null for none.
    Widget* getChildWidgetByIndex(std::ptrdiff_t index) const;
};

}  // namespace dk::ui
