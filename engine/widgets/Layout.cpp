/*
 * Implements a container widget that arranges its children through a layout manager picked by its
 * layout type, clips them by stencil or scissor, draws optional background colour layers and an
 * image as protected children, and moves keyboard focus among its children. Adding, removing or
 * resizing sets a dirty flag; every visit adapts renderers and calls doLayout, which lays out only
 * while that flag is set. Stencil clipping keeps a retained draw node; scissor clipping saves and
 * restores the scissor through render commands around the children. Focus moves by recursive
 * searches over nested layouts, handing control up or down through the _isFocusPassing flag.
 */
#include "engine/widgets/Layout.h"

#include <GLES2/gl2.h>

#include <cfloat>
#include <cmath>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/ObjectFactory.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/widgets/LinearHorizontalLayoutManager.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/LinearVerticalLayoutManager.h"
#include "engine/widgets/RelativeLayoutManager.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Scale9Sprite.h"

namespace dk::ui {
namespace {

// Background layers and the image sit behind the children under this tag.
constexpr int kBackGroundTag = -1;
// The colour layer at -2 is drawn under the image at -1, and both come before children of z 0 or
// more.
constexpr int kBackGroundImageZ = -1;
constexpr int kBackGroundColorZ = -2;

// Registers the type under "Layout" at static initialisation, so the object factory can build one
// by that name.
const ObjectFactory::TypeRecord kLayoutType("Layout", []() -> Ref* { return Layout::create(); });

// Null for a null node or any node that is not a Layout, which is what ends the parent walks
// below.
Layout* layoutOf(Node* node) { return dynamic_cast<Layout*>(node); }

}  // namespace

// A failed init deletes the object outright, as it is not yet autoreleased; a success hands back
// an autoreleased layout.
Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (!layout) return nullptr;
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Layout::Layout() : _stencilStateManager(std::make_unique<StencilStateManager>()) {
    // The commands call back into this layout; they are bound once and reused every frame.
    StencilStateManager* stencil = _stencilStateManager.get();
    // The stencil commands capture the manager's raw pointer; the layout owns the manager through
    // a unique_ptr for its whole life, as it owns the commands.
    _beforeVisitCmdStencil.func = [stencil] { stencil->pushStencilLayer(); };
    _afterDrawStencilCmd.func = [stencil] { stencil->useStencilForContent(); };
    _afterVisitCmdStencil.func = [stencil] { stencil->popStencilLayer(); };
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
}

// Releases the stencil node that setClippingEnabled retained.
Layout::~Layout() {
    if (_clippingStencil) _clippingStencil->release();
    _clippingStencil = nullptr;
}

// Starts with zero size, the anchor at the lower-left corner, and the nearest-child search as
// focus callback; findProperSearchingFunctor may later swap it for the farthest search.
bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

// ---------------------------------------------------------------------------------------------
// Children

void Layout::addChild(Node* child) {
    // A null child skips the local z and tag lookup and goes straight to the widget's own
    // addChild.
    if (!child) {
        Widget::addChild(child);
        return;
    }
    // Delegates to the three-argument form so the layout parameter and global z order are set in
    // one place.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int localZOrder) {
    if (!child) {
        Widget::addChild(child, localZOrder);
        return;
    }
    addChild(child, localZOrder, child->getTag());
}

// A widget child first gets a layout parameter matching the current layout type, and any child
// takes this layout's global z order; the dirty flag makes the next visit lay out again.
void Layout::addChild(Node* child, int localZOrder, int tag) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackingToChild(widget);
    if (child) child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name) {
    if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackingToChild(widget);
    if (child) child->setGlobalZOrder(_globalZOrder);
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() { removeAllChildren(true); }

void Layout::removeAllChildren(bool cleanup) {
    Widget::removeAllChildren(cleanup);
    _doLayoutDirty = true;
}

// Keeps a parameter already of the right kind: in a vertical layout a relative parameter is
// replaced by a new linear one while a linear one stays. For any other layout type the parameter
// is left alone.
void Layout::supplyTheLayoutParameterLackingToChild(Widget* child) {
    if (!child) return;
    LayoutParameter* current = child->getLayoutParameter();
    switch (_layoutType) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (!dynamic_cast<LinearLayoutParameter*>(current))
                child->setLayoutParameter(LinearLayoutParameter::create());
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(current))
                child->setLayoutParameter(RelativeLayoutParameter::create());
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Arrangement

void Layout::setLayoutType(Type type) {
    // Children already present get parameters of the new kind; ones set for another kind are
    // replaced.
    _layoutType = type;
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) supplyTheLayoutParameterLackingToChild(widget);
    }
    _doLayoutDirty = true;
}

void Layout::forceDoLayout() {
    // Comes before doLayout, which returns at once while the dirty flag is clear.
    requestDoLayout();
    doLayout();
}

void Layout::doLayout() {
    if (!_doLayoutDirty) return;
    // Children are sorted first so the manager sees them in order; with no manager for the type
    // nothing is arranged, but the flag is still cleared.
    sortChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager() {
    switch (_layoutType) {
        case Type::VERTICAL:
            return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL:
            return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE:
            return RelativeLayoutManager::create();
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing and clipping

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) return;
    // Renderers are adapted and the layout redone before drawing, so changes made since the last
    // frame show in this one.
    adaptRenderers();
    doLayout();
    if (!_clippingEnabled) {
        // The renderers were adapted above: the widget's visit would adapt them a second time.
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
        case ClippingType::STENCIL:
            stencilClippingVisit(renderer, parentTransform, parentFlags);
            break;
        case ClippingType::SCISSOR:
            scissorClippingVisit(renderer, parentTransform, parentFlags);
            break;
    }
}

// Draws in one render group: a command pushing a stencil layer, the stencil rectangle, a command
// switching the stencil to mask content, the children and own content, then a command popping the
// layer. Without a stencil node the layout is drawn unclipped.
void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clippingStencil) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const std::uint32_t flags = applyParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    // The group keeps the stencil commands and the children's commands together, in order, at this
    // layout's global z.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdStencil);
    _clippingStencil->visit(renderer, _modelViewTransform, flags);
    _afterDrawStencilCmd.init(_globalZOrder);
    renderer->addCommand(&_afterDrawStencilCmd);

    sortChildren();
    sortAllProtectedChildren();
    // Walked in place rather than copied, so that a frame allocates nothing; the sizes are read on
    // every step and a child is visited only while it is still ours.
    std::size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        // Children of negative local z are visited before the layout's own draw and the rest
        // after; i and j keep where each list stopped, so the later loops resume from there.
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    std::size_t j = 0;
    for (; j < _protectedChildren.size(); ++j) {
        Node* child = _protectedChildren.at(j);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisibleToVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j) _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) _children.at(i)->visit(renderer, _modelViewTransform, flags);

    _afterVisitCmdStencil.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    _director->popMatrix(MatrixStackType::ModelView);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) {
    // 1: transform changed, 2: content size changed (see Node::applyParentFlags).
    if ((parentFlags & 3u) != 0) _clippingRectDirty = true;
    // The scissor is set and restored by queued commands, so both take effect when the renderer
    // runs them, around the children's own commands.
    _beforeVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_beforeVisitCmdScissor);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    renderer->addCommand(&_afterVisitCmdScissor);
}

// Records whether the scissor test was on and which rectangle was in use, so onAfterVisitScissor
// can put both back; the rectangle is changed only when it differs.
void Layout::onBeforeVisitScissor() {
    GLView* view = _director->getOpenGLView();
    if (!view) return;
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) glEnable(GL_SCISSOR_TEST);
    const Rect& clip = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!clip.equals(_clippingOldRect))
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
}

// If the test was on before, the earlier rectangle is put back when it differs from this layout's;
// if it was off, it is turned off again.
void Layout::onAfterVisitScissor() {
    GLView* view = _director->getOpenGLView();
    if (!view) return;
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect)) {
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
        }
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

const Rect& Layout::getClippingRect() {
    if (!_clippingRectDirty) return _clippingRect;

    // Node space starts at the layout's lower-left corner whatever its anchor, so that corner's
    // world position already is the rectangle's origin. Rotation is not taken into account.
    const Vec2 worldPos = convertNodeToWorld(Vec2::ZERO);
    // Only the a and d entries, the x and y scale, are used: a scale of 2 makes 100-wide content a
    // 200-wide rectangle.
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    _clippingParent = nullptr;
    // The nearest clipping Layout ancestor bounds this rectangle; the walk stops at the first
    // parent that is not a Layout.
    for (Layout* parent = layoutOf(getParent()); parent != nullptr; parent = layoutOf(parent->getParent())) {
        if (parent->isClippingEnabled()) {
            _clippingParent = parent;
            break;
        }
    }

    // Intersects with the parent's rectangle on each axis: with the parent spanning x 0 to 100 and
    // this at x -20, width 50, x becomes 0 and width 30; at x 80, width 50 it keeps x 80 and loses
    // 30, leaving 20.
    if (_clippingParent) {
        // The parent's rectangle is recomputed first if dirty, so nested clips narrow level by
        // level.
        const Rect parentRect = _clippingParent->getClippingRect();
        float x = worldPos.x;
        float width = scissorWidth;
        if (worldPos.x < parentRect.origin.x) {
            x = parentRect.origin.x;
            width = scissorWidth + (worldPos.x - parentRect.origin.x);
        }
        if (worldPos.x + scissorWidth > parentRect.getMaxX()) width -= worldPos.x + scissorWidth - parentRect.getMaxX();
        float y = worldPos.y;
        float height = scissorHeight;
        if (worldPos.y < parentRect.origin.y) {
            y = parentRect.origin.y;
            height = scissorHeight + (worldPos.y - parentRect.origin.y);
        }
        if (worldPos.y + scissorHeight > parentRect.getMaxY())
            height -= worldPos.y + scissorHeight - parentRect.getMaxY();
        // Rectangles that do not overlap give negative sizes, clamped to zero here.
        if (width < 0.0f) width = 0.0f;
        if (height < 0.0f) height = 0.0f;
        _clippingRect = Rect(x, y, width, height);
    } else {
        _clippingRect = Rect(worldPos.x, worldPos.y, scissorWidth, scissorHeight);
    }
    // Stays cached until a size change, entering the scene or a parent's transform or size flag
    // marks it dirty.
    _clippingRectDirty = false;
    return _clippingRect;
}

// Only the stencil type keeps a node: enabling creates and retains a draw node shaped to the
// content, entering it at once if the layout is already running; disabling exits and releases it.
// The scissor type needs only the flag.
void Layout::setClippingEnabled(bool enabled) {
    if (enabled == _clippingEnabled) return;
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL) return;
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        if (!_clippingStencil) return;
        _clippingStencil->setGlobalZOrder(_globalZOrder);
        // The stencil node is not a child, so the layout forwards enter and exit to it itself,
        // here and in onEnter and onExit.
        if (_running) _clippingStencil->onEnter();
        _clippingStencil->retain();
        setStencilClippingSize();
    } else if (_clippingStencil) {
        if (_running) _clippingStencil->onExit();
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

// Clipping is switched off and back on around the change, so a stencil node is made or dropped to
// suit the new type.
void Layout::setClippingType(ClippingType type) {
    if (type == _clippingType) return;
    const bool clipping = _clippingEnabled;
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize() {
    // Redrawn from scratch on each call as a filled quad from the origin to the content size, in
    // node space.
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || !_clippingStencil) return;
    const Vec2 rect[4] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f), Vec2(_contentSize.width, _contentSize.height),
                          Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(rect, 4, green, 0.0f, green);
}

// ---------------------------------------------------------------------------------------------
// Size, lifecycle and order

void Layout::onSizeChanged() {
    // A size change redoes the stencil shape, the layout and the clip rectangle, and resizes the
    // colour layers; the image is recentred and, with nine-slice on, stretched to the new size.
    Widget::onSizeChanged();
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage) {
        _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
        updateBackGroundImageSize();
    }
    if (_colorRender) _colorRender->setContentSize(_contentSize);
    if (_gradientRender) _gradientRender->setContentSize(_contentSize);
}

void Layout::onEnter() {
    Widget::onEnter();
    if (_clippingStencil) _clippingStencil->onEnter();
    // Both are marked dirty on entering, so layout and clip rectangle are recomputed against the
    // parents the layout now has.
    _doLayoutDirty = true;
    _clippingRectDirty = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (_clippingStencil) _clippingStencil->onExit();
}

// Children and the stencil node follow the layout's global z, as addChild gives new children.
void Layout::setGlobalZOrder(float z) {
    Widget::setGlobalZOrder(z);
    if (_clippingStencil) _clippingStencil->setGlobalZOrder(z);
    for (Node* child : _children) child->setGlobalZOrder(z);
}

void Layout::setCameraMask(std::uint16_t mask, bool applyChildren) {
    Widget::setCameraMask(mask, applyChildren);
    if (_clippingStencil) _clippingStencil->setCameraMask(mask, applyChildren);
}

// ---------------------------------------------------------------------------------------------
// Background image

void Layout::addBackGroundImage() {
    // The image starts as a plain sprite centred in the layout, behind the children at z -1.
    _backGroundImage = Scale9Sprite::create();
    if (!_backGroundImage) return;
    _backGroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backGroundImage, kBackGroundImageZ, kBackGroundTag);
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

void Layout::updateBackGroundImageSize() {
    if (!_backGroundImage) return;
    // With nine-slice the image is stretched to the layout; otherwise it keeps the size its
    // texture had when loaded.
    _backGroundImage->setContentSize(_backGroundScale9Enabled ? _contentSize : _backGroundImageTextureSize);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType type) {
    // An empty name returns here, so a call from setBackGroundImageScale9Enabled with no image
    // name stored loads nothing.
    if (fileName.empty()) return;
    if (!_backGroundImage) {
        addBackGroundImage();
        if (!_backGroundImage) return;
        _backGroundImage->setRenderingType(_backGroundScale9Enabled ? Scale9Sprite::RenderingType::SLICE
                                                                    : Scale9Sprite::RenderingType::SIMPLE);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = type;
    switch (type) {
        case TextureResType::LOCAL:
            _backGroundImage->initWithFile(fileName);
            break;
        case TextureResType::PLIST:
            _backGroundImage->initWithSpriteFrameName(fileName);
            break;
    }
    // Read right after loading, so turning nine-slice off later can restore the texture's own
    // size.
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    updateBackGroundImageSize();
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

// Creates the image if none exists and reloads it from the stored name, then switches the
// rendering type and re-applies the stored cap insets.
void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (enabled == _backGroundScale9Enabled) return;
    _backGroundScale9Enabled = enabled;
    if (!_backGroundImage) {
        addBackGroundImage();
        if (!_backGroundImage) return;
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setRenderingType(enabled ? Scale9Sprite::RenderingType::SLICE
                                               : Scale9Sprite::RenderingType::SIMPLE);
    updateBackGroundImageSize();
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    // Insets are always stored but applied only while nine-slice is on; turning it on later
    // applies them.
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage) _backGroundImage->setCapInsets(capInsets);
}

// ---------------------------------------------------------------------------------------------
// Background colour

void Layout::removeBackGroundLayers(BackGroundColorType type) {
    // NONE removes both layers; SOLID or GRADIENT removes only its own.
    if ((type == BackGroundColorType::NONE || type == BackGroundColorType::SOLID) && _colorRender) {
        removeProtectedChild(_colorRender, true);
        _colorRender = nullptr;
    }
    if ((type == BackGroundColorType::NONE || type == BackGroundColorType::GRADIENT) && _gradientRender) {
        removeProtectedChild(_gradientRender, true);
        _gradientRender = nullptr;
    }
}

// The old type's layer is removed and the new one built from the stored colours, opacity and
// vector, so values set while another type was active take effect now.
void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == _colorType) return;
    removeBackGroundLayers(_colorType);
    _colorType = type;
    switch (type) {
        case BackGroundColorType::SOLID:
            _colorRender = LayerColor::create();
            if (!_colorRender) break;
            _colorRender->setContentSize(_contentSize);
            _colorRender->setOpacity(_colorOpacity);
            _colorRender->setColor(_color);
            addProtectedChild(_colorRender, kBackGroundColorZ, kBackGroundTag);
            break;
        case BackGroundColorType::GRADIENT:
            _gradientRender = LayerGradient::create();
            if (!_gradientRender) break;
            _gradientRender->setContentSize(_contentSize);
            _gradientRender->setOpacity(_colorOpacity);
            _gradientRender->setStartColor(_startColor);
            _gradientRender->setEndColor(_endColor);
            _gradientRender->setVector(_alongVector);
            addProtectedChild(_gradientRender, kBackGroundColorZ, kBackGroundTag);
            break;
        default:
            break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    _color = color;
    if (_colorRender) _colorRender->setColor(color);
}

// Both gradient colours are stored even without a gradient layer, for a later switch to GRADIENT.
void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    _startColor = startColor;
    if (_gradientRender) _gradientRender->setStartColor(startColor);
    _endColor = endColor;
    if (_gradientRender) _gradientRender->setEndColor(endColor);
}

// Stored either way; applied only to the layer of the current colour type.
void Layout::setBackGroundColorOpacity(std::uint8_t opacity) {
    _colorOpacity = opacity;
    switch (_colorType) {
        case BackGroundColorType::SOLID:
            if (_colorRender) _colorRender->setOpacity(opacity);
            break;
        case BackGroundColorType::GRADIENT:
            if (_gradientRender) _gradientRender->setOpacity(opacity);
            break;
        default:
            break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    _alongVector = vector;
    if (_gradientRender) _gradientRender->setVector(vector);
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* Layout::createCloneInstance() { return Layout::create(); }

// Nine-slice is set before the image name so the image loads already in the right rendering type;
// clipping is enabled before its type is set, so setClippingType rebuilds the stencil node for the
// model's type.
void Layout::copySpecialProperties(Widget* model) {
    auto* layout = layoutOf(model);
    if (!layout) return;
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_color);
    setBackGroundColor(layout->_startColor, layout->_endColor);
    setBackGroundColorOpacity(layout->_colorOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->getLayoutType());
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

// ---------------------------------------------------------------------------------------------
// Focus

Size Layout::getLayoutAccumulatedSize() const {
    // Sums the children: nested layouts by their own accumulated size, plain widgets by content
    // size plus half their horizontal and vertical margins.
    Size size;
    int widgetCount = 0;
    for (Node* child : getChildren()) {
        if (const Layout* layout = layoutOf(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++widgetCount;
            Size margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                const Margin& m = parameter->getMargin();
                margin = Size(m.left + m.right, m.top + m.bottom) * 0.5f;
            }
            size = size + widget->getContentSize() + margin;
        }
    }
    // A column is as wide as its average child, a row as high; with no plain widget among the
    // children there is nothing to average, and the child layouts' sizes stand as they are.
    if (widgetCount > 0) {
        // With three plain widgets 40, 50 and 60 wide in a vertical layout, the summed width 150
        // loses 150 / 3 × 2 = 100, leaving the average 50; the heights stay summed.
        const float n = float(widgetCount);
        if (_layoutType == Type::VERTICAL) size = size - Size(size.width / n * (n - 1.0f), 0.0f);
        if (_layoutType == Type::HORIZONTAL) size = size - Size(0.0f, size.height / n * (n - 1.0f));
    }
    return size;
}

// A layout is measured by its accumulated children rather than its content size; the result is
// that size's centre in world space.
Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    const Layout* layout = layoutOf(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertNodeToWorld(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Nested layouts are searched whatever their own focus flag; plain widgets count only when
// focus-enabled. Distances are truncated to whole units, and FLT_MAX comes back when nothing
// qualifies.
float Layout::calculateNearestDistance(Widget* baseWidget) {
    float distance = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : getChildren()) {
        float d = FLT_MAX;
        if (Layout* layout = layoutOf(child)) {
            d = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            d = std::trunc(getWorldCenterPoint(widget).distance(base));
        } else {
            continue;
        }
        if (d < distance) distance = d;
    }
    return distance;
}

// Mirrors the nearest search, keeping the largest distance and returning -FLT_MAX when nothing
// qualifies.
float Layout::calculateFarthestDistance(Widget* baseWidget) {
    float distance = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : getChildren()) {
        float d = -FLT_MAX;
        if (Layout* layout = layoutOf(child)) {
            d = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            d = std::trunc(getWorldCenterPoint(widget).distance(base));
        } else {
            continue;
        }
        if (d > distance) distance = d;
    }
    return distance;
}

// Gives 0 both when the first child qualifies and when none does; passFocusToChild checks
// checkFocusEnabledChild before relying on it.
int Layout::findFirstFocusEnabledWidgetIndex() {
    int index = 0;
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) return index;
        ++index;
    }
    return 0;
}

bool Layout::checkFocusEnabledChild() const {
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) return true;
    }
    return false;
}

// Index of the focus-enabled child whose centre is closest to the base widget's, a nested layout
// scored by its closest descendant. With no base, or this layout as base, it falls back to the
// first focus-enabled child; a direction outside LEFT to DOWN gives 0, and otherwise the direction
// plays no part in the score.
int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (int(direction) < int(FocusDirection::LEFT) || int(direction) > int(FocusDirection::DOWN)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float distance = FLT_MAX;
    int found = 0;
    int index = 0;
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) {
            Layout* layout = layoutOf(widget);
            const float d =
                layout ? layout->calculateNearestDistance(baseWidget) : getWorldCenterPoint(widget).distance(base);
            if (d < distance) {
                found = index;
                distance = d;
            }
        }
        ++index;
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget || baseWidget == this) return findFirstFocusEnabledWidgetIndex();
    if (int(direction) < int(FocusDirection::LEFT) || int(direction) > int(FocusDirection::DOWN)) return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float distance = -FLT_MAX;
    int found = 0;
    int index = 0;
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) {
            Layout* layout = layoutOf(widget);
            const float d =
                layout ? layout->calculateFarthestDistance(baseWidget) : getWorldCenterPoint(widget).distance(base);
            if (d > distance) {
                found = index;
                distance = d;
            }
        }
        ++index;
    }
    return found;
}

// Depth-first: the first plain widget met, descending into nested layouts in child order.
Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : getChildren()) {
        if (Layout* layout = layoutOf(child)) {
            if (Widget* widget = layout->findFirstNonLayoutWidget()) return widget;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Picks the nearest or farthest child search by where the previous focus lies against the first
// plain widget: moving LEFT from a point right of it picks nearest, from a point left of it
// farthest.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    const Vec2 previous = getWorldCenterPoint(baseWidget);
    Widget* first = findFirstNonLayoutWidget();
    bool nearest = true;
    // Without a plain widget to compare with, the nearest child is the natural choice.
    if (first) {
        const Vec2 here = getWorldCenterPoint(first);
        switch (direction) {
            case FocusDirection::LEFT:
                nearest = previous.x > here.x;
                break;
            case FocusDirection::RIGHT:
                // Equal x counts as nearest for RIGHT but as farthest for LEFT.
                nearest = !(previous.x > here.x);
                break;
            case FocusDirection::UP:
                nearest = previous.y < here.y;
                break;
            case FocusDirection::DOWN:
                nearest = previous.y > here.y;
                break;
        }
    }
    if (nearest) {
        onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findNearestChildWidgetIndex(d, base); };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* base) { return findFarthestChildWidgetIndex(d, base); };
    }
}

// Returns the first widget at or after the index, wrapping to the start and stepping over nodes
// that are not widgets; a negative index counts as 0. With children [node, widget A, node] and
// index 2, nothing follows 2, so the search wraps and finds A.
Widget* Layout::getChildWidgetByIndex(std::ptrdiff_t index) const {
    const Vector<Node*>& children = getChildren();
    const auto size = std::ptrdiff_t(children.size());
    if (index < 0) index = 0;
    for (std::ptrdiff_t i = index; i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(std::size_t(i)))) return widget;
    }
    for (std::ptrdiff_t i = 0; i < index && i < size; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(std::size_t(i)))) return widget;
    }
    return nullptr;
}

// Returns this layout when no child can take focus. Otherwise the search is chosen, the index
// picked and, for a child layout, the search continues inside it with its passing flag set; a
// plain widget gets the focus event from current.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!checkFocusEnabledChild()) return this;
    Widget* previous = Widget::getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (!widget) return this;
    if (Layout* layout = layoutOf(widget)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, widget);
    return widget;
}

// Two modes: while focus is passing into this layout, or it holds focus itself, focus goes down to
// a child or, when passing to children is off, up to the parent; otherwise it moves from current
// along this layout's axis.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (_isFocusPassing || isFocused()) {
        Layout* parent = layoutOf(getParent());
        // Cleared before recursing, so a later call on this layout takes the other path unless the
        // flag is set again.
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* widget = passFocusToChild(direction, current);
            if (!widget) return nullptr;
            // A layout answer means focus landed on no plain widget, so the parent continues the
            // search from this layout.
            if (layoutOf(widget) && parent) {
                parent->_isFocusPassing = true;
                return parent->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (!parent) return this;
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    // A current widget that neither holds focus nor is a layout is returned unchanged.
    if (!current || (!current->isFocused() && !layoutOf(current))) return current;

    // Off-axis moves stay put when this layout is at the edge that way and no ancestor loops;
    // otherwise the widget's general search takes over.
    const auto crossSearch = [&]() -> Widget* {
        if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
            return current;
        return Widget::findNextFocusedWidget(direction, this);
    };
    switch (_layoutType) {
        case Type::HORIZONTAL:
            switch (direction) {
                case FocusDirection::LEFT:
                    return getPreviousFocusedWidget(direction, current);
                case FocusDirection::RIGHT:
                    return getNextFocusedWidget(direction, current);
                default:
                    return crossSearch();
            }
        case Type::VERTICAL:
            switch (direction) {
                case FocusDirection::UP:
                    return getPreviousFocusedWidget(direction, current);
                case FocusDirection::DOWN:
                    return getNextFocusedWidget(direction, current);
                default:
                    return crossSearch();
            }
        default:
            // Layouts of any other type do not move focus.
            return current;
    }
}

// The next and previous searches step over widgets that cannot take the focus. Each step moves one
// place, and after one full turn over the children the search gives up and answers the widget it
// started from: otherwise a ring of such widgets would be walked for ever.
Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    Widget* const start = current;
    // The loop may run limit + 1 times: with 3 children, at most 5 steps.
    const std::size_t limit = getChildren().size() + 1;
    for (std::size_t steps = 0; steps <= limit; ++steps) {
        const Vector<Node*>& children = getChildren();
        // A current widget that is not a child gets index -1 here, so the search starts at 0.
        std::ptrdiff_t position = children.getIndex(current) + 1;
        if (position >= std::ptrdiff_t(children.size())) {
            // Past the end: with looping the search wraps to 0, giving up if no child can take
            // focus; without looping the move goes to the widget's general search, except at an
            // outer edge with no looping ancestor, where focus stays.
            if (_loopFocus) {
                if (!checkFocusEnabledChild()) return layoutOf(current) ? current : Widget::getCurrentFocusedWidget();
                position = 0;
            } else {
                if (isLastWidgetInContainer(current, direction)) {
                    if (isWidgetAncestorSupportLoopFocus(this, direction))
                        return Widget::findNextFocusedWidget(direction, this);
                    return layoutOf(current) ? current : Widget::getCurrentFocusedWidget();
                }
                return Widget::findNextFocusedWidget(direction, this);
            }
        }
        // getChildWidgetByIndex steps over non-widget nodes and may wrap, so next can sit at a
        // different index than position.
        Widget* next = getChildWidgetByIndex(position);
        if (!next) return current;
        if (next->isFocusEnabled()) {
            if (Layout* layout = layoutOf(next)) {
                layout->_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(current, next);
            return next;
        }
        // An unfocusable widget becomes the new starting point, so each step moves one place
        // further.
        current = next;
    }
    return start;
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    Widget* const start = current;
    const std::size_t limit = getChildren().size() + 1;
    for (std::size_t steps = 0; steps <= limit; ++steps) {
        const Vector<Node*>& children = getChildren();
        const std::ptrdiff_t index = children.getIndex(current);
        // Mirroring the next search: a current widget that is not a child starts from the end.
        std::ptrdiff_t position = index < 0 ? std::ptrdiff_t(children.size()) - 1 : index - 1;
        if (position < 0) {
            if (_loopFocus) {
                if (!checkFocusEnabledChild()) return layoutOf(current) ? current : Widget::getCurrentFocusedWidget();
                // Looping wraps to the last child, as the next search wraps to the first.
                position = std::ptrdiff_t(children.size()) - 1;
            } else {
                if (isLastWidgetInContainer(current, direction)) {
                    // As in the next search, the loop check starts from this layout's ancestors,
                    // not current's.
                    if (isWidgetAncestorSupportLoopFocus(this, direction))
                        return Widget::findNextFocusedWidget(direction, this);
                    return layoutOf(current) ? current : Widget::getCurrentFocusedWidget();
                }
                return Widget::findNextFocusedWidget(direction, this);
            }
        }
        Widget* previous = getChildWidgetByIndex(position);
        if (!previous) return current;
        if (previous->isFocusEnabled()) {
            if (Layout* layout = layoutOf(previous)) {
                layout->_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(current, previous);
            return previous;
        }
        current = previous;
    }
    return start;
}

// Walks up through Layout parents; the widget is at the edge only if at every level it is first
// (LEFT, UP) or last (RIGHT, DOWN) in a parent of the matching axis. A parent on the other axis
// lets the level pass unchecked, a parent of any other type ends with false, and reaching a
// non-Layout parent gives true.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) {
    for (Widget* w = widget; w != nullptr;) {
        Layout* parent = layoutOf(w->getParent());
        if (!parent) return true;
        const Vector<Node*>& container = parent->getChildren();
        const std::ptrdiff_t index = container.getIndex(w);
        const std::ptrdiff_t last = std::ptrdiff_t(container.size()) - 1;
        switch (parent->getLayoutType()) {
            case Type::HORIZONTAL:
                if (direction == FocusDirection::LEFT && index != 0) return false;
                if (direction == FocusDirection::RIGHT && index != last) return false;
                break;
            case Type::VERTICAL:
                if (direction == FocusDirection::UP && index != 0) return false;
                if (direction == FocusDirection::DOWN && index != last) return false;
                break;
            default:
                return false;
        }
        w = parent;
    }
    return true;
}

// True at the first looping Layout ancestor whose axis matches the direction; non-looping
// ancestors and looping ones on the other axis are passed over, while a looping one of any other
// type ends with false, as does running out of Layout parents.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) {
    for (Widget* w = widget; w != nullptr;) {
        Layout* parent = layoutOf(w->getParent());
        if (!parent) return false;
        if (parent->isLoopFocus()) {
            switch (parent->getLayoutType()) {
                case Type::HORIZONTAL:
                    if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) return true;
                    break;
                case Type::VERTICAL:
                    if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) return true;
                    break;
                default:
                    return false;
            }
        }
        w = parent;
    }
    return false;
}

}  // namespace dk::ui
