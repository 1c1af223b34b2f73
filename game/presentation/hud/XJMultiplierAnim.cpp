/*
 * Makes the streak multiplier's badge node and replays its pop. initWithKind loads the frame for
 * the kind as a hidden child at the visible centre; each resetAnim moves it beside the given point
 * and runs a growth, a jump and a fade side by side.
 */
#include "game/presentation/hud/XJMultiplierAnim.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJMultiplierAnim* XJMultiplierAnim::create(int kind) {
    auto* anim = new (std::nothrow) XJMultiplierAnim();
    if (!anim) return nullptr;
    if (!anim->initWithKind(kind)) {
        delete anim;
        return nullptr;
    }
    anim->autorelease();
    return anim;
}

XJMultiplierAnim::~XJMultiplierAnim() = default;

// A missing frame fails the init, so create returns null and resetAnim never sees a null badge_.
bool XJMultiplierAnim::initWithKind(int kind) {
    if (!dk::Node::init()) return false;
    kind_ = kind;
    const char* frame = kind == 0 ? "multx2.png" : "multx3.png";
    dk::Sprite* badge = dk::Sprite::createWithSpriteFrameName(frame);
    if (!badge) {
        dk::log("XJMultiplierAnim: sprite frame \"%s\" is not loaded", frame);
        return false;
    }
    badge->setPosition(XJUtilities::subtractVisibleOrigin(VisibleRect::getCenter()));
    badge->setVisible(false);
    addChild(badge);
    badge_ = badge;
    return true;
}

void XJMultiplierAnim::resetAnim(dk::Vec2 position) {
    const dk::Size size = badge_->getContentSize();
    // Offset by -0.3 of the badge's width and +0.5 of its height: a 100 x 60 badge for a point at
    // (400, 300) starts at (370, 330).
    const dk::Vec2 p = position + dk::Vec2(-0.3f * size.width, 0.5f * size.height);
    // Stops a running play first, so the new one always starts from scale 0 and opacity 0.
    badge_->stopAllActions();
    badge_->setPosition(p);
    badge_->setScale(0.0f);
    badge_->setOpacity(0);
    badge_->setVisible(true);

    auto* grow =
        dk::Sequence::create(dk::EaseOut::create(dk::ScaleTo::create(0.3f, 1.0f), 3.0f), dk::DelayTime::create(0.3f),
                             dk::EaseOut::create(dk::ScaleTo::create(0.3f, 4.0f), 3.0f), nullptr);
    auto* jump = dk::EaseElasticOut::create(dk::MoveTo::create(0.3f, p + dk::Vec2(0.0f, 40.0f)), 3.0f);
    auto* fade =
        dk::Sequence::create(dk::FadeIn::create(0.2f), dk::DelayTime::create(0.3f), dk::FadeOut::create(0.3f), nullptr);
    // Together: full size at 0.3 s, held until 0.6 s, then a swell to 4 times by 0.9 s, while the
    // fade goes in by 0.2 s and out between 0.5 and 0.8 s; the 40-point elastic jump ends at 0.3
    // s.
    if (auto* play = dk::Spawn::create(grow, jump, fade, nullptr)) badge_->runAction(play);
}
