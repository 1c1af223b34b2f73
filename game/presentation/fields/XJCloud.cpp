/*
 * Makes the storm cloud and runs its two loops. create places the sprite kSinkDistance above its
 * resting point and keeps its colour, and addLightning adds hidden bolt children. startAnim sinks
 * the cloud into place and starts the flicker loop. Each flicker schedules the next one through an
 * action, and once the sink has finished and set the active flag, each one also throws a bolt. A
 * bolt's flash first dispatches the white-screen event, then fades the bolt in and out and hides
 * it again.
 */
#include "game/presentation/fields/XJCloud.h"

#include <cstdint>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/Vector.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/actions/TintTo.h"
#include "engine/scene/easing/EaseActions.h"
#include "game/match/support/XJUtilities.h"

XJCloud* XJCloud::create(const std::string& frame, dk::Vec2 position, dk::Vec2 anchor, dk::Color3B colour,
                         float scale) {
    auto* cloud = new (std::nothrow) XJCloud();
    if (!cloud) return nullptr;
    // A missing frame is logged and the object deleted before any autorelease; autorelease runs
    // only on success.
    if (!cloud->initWithSpriteFrameName(frame)) {
        dk::log("XJCloud: sprite frame \"%s\" is not loaded", frame.c_str());
        delete cloud;
        return nullptr;
    }
    cloud->autorelease();
    cloud->setPosition(dk::Vec2(position.x, position.y + kSinkDistance));
    cloud->setAnchorPoint(anchor);
    cloud->setColor(colour);
    cloud->setScale(scale);
    // Kept so that every flicker can return to this colour.
    cloud->baseColor_ = colour;
    cloud->active_ = false;
    return cloud;
}

void XJCloud::addLightning(const std::string& frame, dk::Vec2 position, float scale, float rotation, bool mirrored) {
    dk::Sprite* bolt = dk::Sprite::createWithSpriteFrameName(frame);
    if (!bolt) {
        dk::log("XJCloud: sprite frame \"%s\" is not loaded", frame.c_str());
        return;
    }
    bolt->setPosition(position);
    bolt->setScale(scale);
    bolt->setFlippedX(mirrored);
    bolt->setRotation(rotation);
    // Stays hidden until throwBolt picks it.
    bolt->setVisible(false);
    addChild(bolt);
    bolts_.push_back(bolt);
}

void XJCloud::startAnim() {
    const float t = XJUtilities::randomFloat(2.0f, 3.5f);
    // The rest point is the current position less the sink distance, so each call to startAnim
    // sends the cloud kSinkDistance lower.
    const dk::Vec2 rest(getPositionX(), getPositionY() - kSinkDistance);
    auto* settle = dk::Spawn::create(dk::EaseInOut::create(dk::ScaleTo::create(t, 1.0f), 2.0f),
                                     dk::EaseInOut::create(dk::MoveTo::create(t, rest), 2.0f), nullptr);
    // The active flag turns true only after both the scale and the move have finished, t seconds
    // later, which is 2 to 3.5.
    runAction(dk::Sequence::create(settle, dk::CallFunc::create([this] { active_ = true; }), nullptr));
    runRdmLightningAnim();
}

void XJCloud::runRdmLightningAnim() {
    // An even count: every grey is followed by the way back to the base colour.
    auto tints = static_cast<int>(XJUtilities::randomInt(2, 6));
    // Rounds an odd count up, so 3 becomes 4 and 5 becomes 6; flickers have 2, 4 or 6 tints.
    tints += tints % 2;
    dk::Vector<dk::FiniteTimeAction*> steps;
    for (int i = 0; i < tints; ++i) {
        const float duration = XJUtilities::randomFloat(0.02f, 0.15f);
        if (i % 2 == 0) {
            // The grey level runs from about 153 to 255, the same on every channel.
            const auto grey = static_cast<std::uint8_t>(XJUtilities::randomFloat(0.6f, 1.0f) * 255.0f);
            steps.pushBack(dk::TintTo::create(duration, grey, grey, grey));
        } else {
            steps.pushBack(dk::TintTo::create(duration, baseColor_));
        }
    }
    steps.pushBack(dk::DelayTime::create(XJUtilities::randomFloat(1.0f, 3.5f)));
    // The last step starts the next flicker, so the loop keeps going as long as the cloud's
    // actions run.
    steps.pushBack(dk::CallFunc::create([this] { runRdmLightningAnim(); }));
    runAction(dk::Sequence::create(steps));

    // A bolt is thrown only once the cloud has settled.
    if (active_) throwBolt();
}

void XJCloud::throwBolt() {
    if (bolts_.empty()) return;
    // Picks one bolt at random; the empty check above keeps size() - 1 from wrapping round.
    dk::Sprite* bolt = bolts_[XJUtilities::randomInt(0, bolts_.size() - 1)];
    // Opacity 0 before showing it, so that FadeIn starts from nothing.
    bolt->setOpacity(0);
    bolt->setVisible(true);
    auto* flash =
        dk::Sequence::create(dk::CallFunc::create([] {
                                 dk::Director::getInstance()->getEventDispatcher()->dispatchCustom(kWhiteScreenEvent);
                             }),
                             dk::FadeIn::create(XJUtilities::randomFloat(0.01f, 0.1f)),
                             dk::FadeOut::create(XJUtilities::randomFloat(0.02f, 0.2f)), dk::CallFunc::create([bolt] {
                                 bolt->setOpacity(0);
                                 bolt->setVisible(false);
                             }),
                             nullptr);
    bolt->runAction(flash);
}
