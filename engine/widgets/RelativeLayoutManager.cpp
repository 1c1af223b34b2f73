/*
 * Places a layout's children by their relative parameters, over repeated passes. doLayout gathers
 * the widgets and clears their put flags, then runs one pass per gathered widget. Each pass
 * computes a position for every relative widget not yet put, shifts it by its margin, sets it and
 * marks it put. A widget aligned to a sibling that is not put yet is skipped and tried again in
 * the next pass. The working list, the widget being placed, the computed position and the found
 * sibling's parameter are shared by the helpers and cleared when doLayout ends.
 */
#include "engine/widgets/RelativeLayoutManager.h"

#include <new>

#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "engine/widgets/Widget.h"

namespace dk::ui {
namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// Only a widget whose current parameter is relative takes part in the placement.
RelativeLayoutParameter* relativeParameterOf(const Widget* widget) {
    // A widget whose parameter is of another kind, or null, gives null here, and the callers skip
    // it.
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

RelativeLayoutManager* RelativeLayoutManager::create() {
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

RelativeLayoutManager::~RelativeLayoutManager() = default;

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout) {
    // A retaining copy: moving a child may run code that changes the layout's children.
    const Vector<Node*> elements = layout->getLayoutElements();
    // Every Widget child is listed and adds one pass, whether it is relative or not; children that
    // are not widgets are ignored.
    for (Node* element : elements) {
        auto* widget = dynamic_cast<Widget*>(element);
        if (widget == nullptr) continue;
        // Clearing the flag makes each doLayout start with nothing placed; otherwise a widget put
        // by an earlier layout would be skipped and never moved.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) parameter->setPut(false);
        _widgets.pushBack(widget);
        ++_passesLeft;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    if (layout == nullptr) return;
    collectWidgets(layout);
    const Size layoutSize = layout->getLayoutContentSize();
    // While any chain can still be resolved, each pass places at least one more widget of it, so N
    // passes cover a chain through all N widgets. The loop never ends early; later passes just
    // skip widgets already put.
    while (_passesLeft > 0) {
        for (Widget* widget : _widgets) {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (parameter == nullptr || parameter->isPut()) continue;
            _placing = widget;
            // A widget whose sibling is not put yet is left for the next pass; if it is never
            // placed, it keeps its old position.
            if (!computePosition(layoutSize, parameter)) continue;
            applyMargins(parameter);
            widget->setPosition(Vec2(_finalX, _finalY));
            // Set at once, so a widget later in the list can be placed against this one in the
            // same pass.
            parameter->setPut(true);
        }
        --_passesLeft;
    }
    // Emptied so the next doLayout gathers a fresh list; _passesLeft is already back to zero here.
    _widgets.clear();
    _placing = nullptr;
    _siblingParameter = nullptr;
}

Widget* RelativeLayoutManager::findSibling(const RelativeLayoutParameter* parameter) {
    _siblingParameter = nullptr;
    const std::string& name = parameter->getRelativeToWidgetName();
    // No name means no sibling, and computePosition then leaves the widget at the origin.
    if (name.empty()) return nullptr;
    for (Widget* widget : _widgets) {
        RelativeLayoutParameter* candidate = relativeParameterOf(widget);
        // When relative names repeat, the first widget in child order wins.
        if (candidate != nullptr && candidate->getRelativeName() == name) {
            _siblingParameter = candidate;
            return widget;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::computePosition(const Size& layoutSize, const RelativeLayoutParameter* parameter) {
    _finalX = 0.0f;
    _finalY = 0.0f;
    // Every formula places the widget's anchor point: it puts the chosen edge of the widget, then
    // adds the anchor's share of the widget's size.
    const Vec2& ap = _placing->getAnchorPoint();
    const Size& cs = _placing->getContentSize();
    const float w = layoutSize.width, h = layoutSize.height;

    // Against the layout's edges.
    const float leftX = ap.x * cs.width;
    // Example: layout width 100, widget width 20, anchor x 0.5 gives leftX 10, centreX 50 and
    // rightX 90, so the widget spans 0..20, 40..60 or 80..100.
    const float centreX = w / 2.0f - cs.width * (0.5f - ap.x);
    const float rightX = w - (1.0f - ap.x) * cs.width;
    const float topY = h - (1.0f - ap.y) * cs.height;
    const float centreY = h / 2.0f - cs.height * (0.5f - ap.y);
    const float bottomY = ap.y * cs.height;

    const Align align = parameter->getAlign();
    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
            _finalX = leftX, _finalY = topY;
            return true;
        case Align::PARENT_TOP_CENTER:
            _finalX = centreX, _finalY = topY;
            return true;
        case Align::PARENT_TOP_RIGHT:
            _finalX = rightX, _finalY = topY;
            return true;
        case Align::PARENT_LEFT_CENTER:
            _finalX = leftX, _finalY = centreY;
            return true;
        case Align::PARENT_CENTER:
            _finalX = centreX, _finalY = centreY;
            return true;
        case Align::PARENT_RIGHT_CENTER:
            _finalX = rightX, _finalY = centreY;
            return true;
        case Align::PARENT_BOTTOM_LEFT:
            _finalX = leftX, _finalY = bottomY;
            return true;
        case Align::PARENT_BOTTOM_CENTER:
            _finalX = centreX, _finalY = bottomY;
            return true;
        case Align::PARENT_BOTTOM_RIGHT:
            _finalX = rightX, _finalY = bottomY;
            return true;
        default:
            break;
    }
    // A value outside the named enumerators ends here, with the widget at the origin.
    if (align < Align::ABOVE_LEFT_ALIGNED || align > Align::BELOW_RIGHT_ALIGNED) return true;

    // Against a sibling: none found leaves the origin; one not placed yet means waiting.
    Widget* sibling = findSibling(parameter);
    if (sibling == nullptr) return true;
    // The sibling's boundaries only mean something once it is placed, so the widget waits.
    if (!_siblingParameter->isPut()) return false;
    const Size& rs = sibling->getContentSize();
    const float left = sibling->getLeftBoundary(), right = sibling->getRightBoundary();
    const float top = sibling->getTopBoundary(), bottom = sibling->getBottomBoundary();
    // Example: sibling left edge 100, widget width 20, anchor x 0.5 gives besideLeft 90, so the
    // widget spans 80..100 and its right edge touches the sibling.
    const float besideLeft = left - (1.0f - ap.x) * cs.width;
    const float besideRight = right + ap.x * cs.width;
    const float alignedLeft = left + ap.x * cs.width;
    const float alignedRight = right - (1.0f - ap.x) * cs.width;
    // Example: sibling left 100 and width 60, widget width 20, anchor x 0.5 gives 100 + 30 + 10 -
    // 10 = 130, the sibling's centre.
    const float centredX = left + rs.width / 2.0f + ap.x * cs.width - cs.width / 2.0f;
    const float above = top + ap.y * cs.height;
    const float below = bottom - (1.0f - ap.y) * cs.height;
    const float alignedTop = top - (1.0f - ap.y) * cs.height;
    const float alignedBottom = bottom + ap.y * cs.height;
    const float centredY = bottom + rs.height / 2.0f + ap.y * cs.height - cs.height / 2.0f;
    switch (align) {
        case Align::ABOVE_LEFT_ALIGNED:
            _finalX = alignedLeft, _finalY = above;
            break;
        case Align::ABOVE_CENTERED:
            _finalX = centredX, _finalY = above;
            break;
        case Align::ABOVE_RIGHT_ALIGNED:
            _finalX = alignedRight, _finalY = above;
            break;
        case Align::LEFT_OF_TOP_ALIGNED:
            _finalX = besideLeft, _finalY = alignedTop;
            break;
        case Align::LEFT_OF_CENTERED:
            _finalX = besideLeft, _finalY = centredY;
            break;
        case Align::LEFT_OF_BOTTOM_ALIGNED:
            _finalX = besideLeft, _finalY = alignedBottom;
            break;
        case Align::RIGHT_OF_TOP_ALIGNED:
            _finalX = besideRight, _finalY = alignedTop;
            break;
        case Align::RIGHT_OF_CENTERED:
            _finalX = besideRight, _finalY = centredY;
            break;
        case Align::RIGHT_OF_BOTTOM_ALIGNED:
            _finalX = besideRight, _finalY = alignedBottom;
            break;
        case Align::BELOW_LEFT_ALIGNED:
            _finalX = alignedLeft, _finalY = below;
            break;
        case Align::BELOW_CENTERED:
            _finalX = centredX, _finalY = below;
            break;
        case Align::BELOW_RIGHT_ALIGNED:
            _finalX = alignedRight, _finalY = below;
            break;
        default:
            break;
    }
    return true;
}

void RelativeLayoutManager::applyMargins(const RelativeLayoutParameter* parameter) {
    // Margins push the widget away from the edges it is aligned to; y grows upward, so a top
    // margin lowers it and a bottom margin raises it.
    const Margin& m = parameter->getMargin();
    switch (parameter->getAlign()) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
        case Align::RIGHT_OF_TOP_ALIGNED:
        case Align::BELOW_LEFT_ALIGNED:
            _finalX += m.left;
            _finalY -= m.top;
            break;
        case Align::PARENT_TOP_CENTER:
        case Align::BELOW_CENTERED:
            _finalY -= m.top;
            break;
        case Align::PARENT_TOP_RIGHT:
        case Align::LEFT_OF_TOP_ALIGNED:
        case Align::BELOW_RIGHT_ALIGNED:
            _finalX -= m.right;
            _finalY -= m.top;
            break;
        case Align::PARENT_LEFT_CENTER:
        case Align::RIGHT_OF_CENTERED:
            _finalX += m.left;
            break;
        case Align::PARENT_RIGHT_CENTER:
        case Align::LEFT_OF_CENTERED:
            _finalX -= m.right;
            break;
        case Align::PARENT_BOTTOM_LEFT:
        case Align::ABOVE_LEFT_ALIGNED:
        case Align::RIGHT_OF_BOTTOM_ALIGNED:
            _finalX += m.left;
            _finalY += m.bottom;
            break;
        case Align::PARENT_BOTTOM_CENTER:
        case Align::ABOVE_CENTERED:
            _finalY += m.bottom;
            break;
        case Align::PARENT_BOTTOM_RIGHT:
        case Align::ABOVE_RIGHT_ALIGNED:
        case Align::LEFT_OF_BOTTOM_ALIGNED:
            _finalX -= m.right;
            _finalY += m.bottom;
            break;
        default:
            break;  // centred in the layout, or an unknown value: no margin applies
    }
}

}  // namespace dk::ui
