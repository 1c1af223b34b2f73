/*
 * Runs a sunrise: a spinning sun sprite climbs a Bezier path again and again, and lens-flare
 * sprites on another layer are shown and moved only during each climb. initLensFlare sets the
 * start, the path and the flares. animate loops through wait, climb and reset, and the climb's
 * first callback sets active_. update, called each frame, repositions the flares while active_ is
 * set.
 */
#include "game/presentation/fields/XJLensFlare.h"

#include <new>
#include <string>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJLensFlare* XJLensFlare::create() {
    // Null when allocation or the base init fails.
    auto* flare = new (std::nothrow) XJLensFlare();
    if (!flare) return nullptr;
    if (!flare->init()) {
        delete flare;
        return nullptr;
    }
    flare->autorelease();
    return flare;
}

bool XJLensFlare::initLensFlare(dk::Node* flareLayer) {
    dk::Sprite* sun = dk::Sprite::createWithSpriteFrameName("jf_sun.png");
    if (!sun) {
        dk::log("XJLensFlare: sprite frame \"jf_sun.png\" is not loaded");
        return false;
    }
    // One full turn every 30 seconds, running alongside the climb actions for as long as the sun
    // exists.
    sun->runAction(dk::RepeatForever::create(dk::RotateBy::create(30.0f, 360.0f)));
    addChild(sun);
    sun_ = sun;

    topRight_ = XJUtilities::subtractVisibleOrigin(VisibleRect::getRightTop());
    const float h = sun->getContentSize().height;
    // The sun starts half its height below y = 0 and ends half its height above the top edge. Both
    // control points sit at x = 100, so the path bows left of the start and end x of 450.
    sunStart_ = dk::Vec2(450.0f, -0.5f * h);
    sun->setPosition(sunStart_);
    path_.endPosition = dk::Vec2(450.0f, topRight_.y + 0.5f * h);
    path_.controlPoint1 = dk::Vec2(100.0f, 0.35f * (topRight_.y + h));
    path_.controlPoint2 = dk::Vec2(100.0f, 0.65f * (topRight_.y + h));

    if (!lowEnd_ && flareLayer) {
        // Up to six flares: a frame that fails to load is skipped, so flares_ can be shorter. Each
        // flare lies 110 points right of the previous one plus 20 to 60, so flare 2 lands at x 690
        // to 730.
        for (int i = 0; i < 6; ++i) {
            const std::string frame = "jf_flare0" + std::to_string(XJUtilities::randomInt(0, 2)) + ".png";
            dk::Sprite* flare = dk::Sprite::createWithSpriteFrameName(frame);
            if (!flare) continue;
            flare->setScale(XJUtilities::randomFloat(1.0f, 3.0f));
            flare->setPosition(
                450.0f + 110.0f * static_cast<float>(i) + static_cast<float>(XJUtilities::randomInt(20, 60)), 0.0f);
            flareLayer->addChild(flare);
            flares_.push_back(flare);
        }
    }
    // Hidden until a climb starts.
    setFlaresVisible(false);
    return true;
}

void XJLensFlare::setFlaresVisible(bool visible) {
    for (dk::Sprite* flare : flares_) flare->setVisible(visible);
}

void XJLensFlare::animate() {
    if (!sun_) return;
    // BezierTo moves to absolute points, so after a wait of 10 to 30 seconds each climb starts
    // again from the same point.
    sun_->setPosition(sunStart_);
    sun_->runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(10, 30))),
                                         dk::CallFunc::create([this] {
                                             active_ = true;
                                             setFlaresVisible(true);
                                         }),
                                         dk::BezierTo::create(30.0f, path_), dk::CallFunc::create([this] {
                                             active_ = false;
                                             setFlaresVisible(false);
                                             animate();
                                         }),
                                         nullptr));
}

void XJLensFlare::update(float) {
    // sun_ is set whenever active_ is: only animate's callback sets active_, and animate returns
    // early when there is no sun.
    if (!active_ || flares_.empty()) return;
    const float top = topRight_.y;
    const float sun = sun_->getPositionY();
    const float first = flares_.front()->getPositionY();
    for (std::size_t i = 0; i < flares_.size(); ++i) {
        // Flare 0 mirrors the sun against the top edge. Each later flare is offset by 0.15 * i
        // times the gap between the sun and flare 0's position from the previous frame. With top
        // 640, sun 200 and flare 0 at 440, flare 0 stays at 440 and flare i sits 36 * i above it.
        flares_[i]->setPositionY((top - sun) + (sun - first) * static_cast<float>(i) * -0.15f);
    }
}
