#include "game/match/effects/XJTrail.h"

#include <algorithm>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/DrawNode.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGameContext.h"

dk::RefPtr<XJTrail> XJTrail::create() {
    auto trail = dk::RefPtr<XJTrail>::adopt(new (std::nothrow) XJTrail());
    if (!trail || !trail->dk::Node::init()) return nullptr;
    if (dk::DrawNode* drawing = dk::DrawNode::create(2.0f)) {
        trail->addChild(drawing);
        trail->drawNode_ = drawing;
    } else {
        dk::log("XJTrail: no drawing; the path is computed but not shown");
    }
    return trail;
}

void XJTrail::update(const dk::Vec2& apex, const dk::Vec2& release) {
    if (!context_) return;
    const int ptm = static_cast<int>(context_->model.ptm);
    const float g = context_->model.field.gravity;
    points_.clear();
    const dk::Vec2 v = XJUtilities::apexThrowVelocity(apex - release, ptm, g);
    points_.push_back(release);

    const float apexTime = -v.y / g;
    const double p = static_cast<double>(ptm);
    // Bounded: with no gravity the apex time is NaN (or endless for a vanishing one) and the stop
    // test below would never pass.
    for (int k = 0; k < kMaxSamples; ++k) {
        const float t = static_cast<float>(k) / 20.0f;
        const float s = std::min(t, apexTime);
        const double rise = p * (0.5 * g * static_cast<double>(s) * s + static_cast<double>(s) * v.y);
        points_.emplace_back(s * v.x * static_cast<float>(ptm), static_cast<float>(rise));
        if (t > apexTime) break;
    }
    redraw();
}

void XJTrail::clear() {
    points_.clear();
    redraw();
}

void XJTrail::redraw() {
    if (!drawNode_) return;
    drawNode_->clear();
    // The first entry is the release point itself, where the node sits: not part of the drawing.
    if (points_.size() < 3) return;
    const dk::Color4F white(1.0f, 1.0f, 1.0f, 1.0f);
    for (std::size_t i = 2; i < points_.size(); ++i) {
        drawNode_->drawSegment(points_[i - 1], points_[i], kSegmentRadius, white);
    }
}
