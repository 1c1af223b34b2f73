/*
 * Builds the clean-shot banner effect once and replays it on demand. init creates a hidden sheen
 * sprite and a progress-timer wipe around the banner, both placed at a fixed start point.
 * resetAnim moves both next to a given position, opens the banner for about 1.2 s and shows the
 * blinking sheen while the banner is fully open. resetAnim needs the children that init makes, and
 * create returns only nodes whose init succeeded.
 */
#include "game/match/effects/XJCleanShotAnim.h"

#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/ProgressTo.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/XJUtilities.h"

XJCleanShotAnim* XJCleanShotAnim::create() {
    auto* anim = new (std::nothrow) XJCleanShotAnim();
    if (!anim) return nullptr;
    if (!anim->init()) {
        delete anim;
        return nullptr;
    }
    anim->autorelease();
    return anim;
}

XJCleanShotAnim::~XJCleanShotAnim() = default;

bool XJCleanShotAnim::init() {
    if (!dk::Node::init()) return false;
    // (430, 520) is taken from the visible origin, so the start point follows the visible area.
    const dk::Vec2 start = XJUtilities::addVisibleOrigin(dk::Vec2(430.0f, 520.0f));

    dk::Sprite* overlay = dk::Sprite::createWithSpriteFrameName(kOverlayFrame);
    dk::Sprite* banner = dk::Sprite::createWithSpriteFrameName(kBannerFrame);
    // Both frames are required. The log names the overlay frame when it is missing, otherwise the
    // banner's. Returning false here makes create delete the node.
    if (!overlay || !banner) {
        dk::log("XJCleanShotAnim: sprite frame \"%s\" is not loaded", overlay ? kBannerFrame : kOverlayFrame);
        return false;
    }
    overlay->setPosition(start);
    overlay->setVisible(false);
    addChild(overlay);
    overlay_ = overlay;

    dk::ProgressTimer* wipe = dk::ProgressTimer::create(banner);
    if (!wipe) return false;
    // A bar growing sideways out of its middle.
    wipe->setType(dk::ProgressTimer::Type::BAR);
    wipe->setMidpoint(dk::Vec2(0.5f, 0.5f));
    wipe->setBarChangeRate(dk::Vec2(1.0f, 0.0f));
    wipe->setPosition(start);
    addChild(wipe);
    wipe_ = wipe;
    return true;
}

void XJCleanShotAnim::resetAnim(const dk::Vec2& position) {
    // The banner and sheen go 70 points right of and 60 points above the given position.
    const dk::Vec2 at = position + dk::Vec2(70.0f, 60.0f);

    dk::ProgressTimer* wipe = wipe_;
    // Stopping earlier actions and zeroing the percentage restarts the wipe from closed on every
    // call.
    wipe->stopAllActions();
    wipe->setPercentage(0.0f);
    wipe->setVisible(true);
    wipe->setPosition(at);
    // The wipe opens fully in 0.1 s, holds for 1 s, closes in 0.1 s and is then hidden, 1.2 s in
    // all.
    auto* open = dk::Sequence::create(dk::ProgressTo::create(0.1f, 100.0f), dk::DelayTime::create(1.0f),
                                      dk::ProgressTo::create(0.1f, 0.0f),
                                      dk::CallFunc::create([wipe] { wipe->setVisible(false); }), nullptr);
    if (open) wipe->runAction(open);

    // The sheen shows while the banner is open and blinks every 0.2 s. The blink runs as an action of
    // its own: an endless action inside a timed group is never stepped and would leave the sheen at
    // opacity 0. The running actions of an earlier call are left alone; the first end call stops them
    // all.
    dk::Sprite* overlay = overlay_;
    overlay->setPosition(at);
    auto* pulse = dk::Sequence::create(dk::FadeIn::create(0.1f), dk::FadeOut::create(0.1f), nullptr);
    if (auto* blink = pulse ? dk::RepeatForever::create(pulse) : nullptr) overlay->runAction(blink);
    // The sheen appears at 0.1 s, when the wipe is fully open, starting from opacity 0. It hides
    // at 1.1 s, when the wipe starts closing.
    auto* show = dk::Sequence::create(dk::DelayTime::create(0.1f), dk::CallFunc::create([overlay] {
                                          overlay->setOpacity(0);
                                          overlay->setVisible(true);
                                      }),
                                      dk::DelayTime::create(1.0f), dk::CallFunc::create([overlay] {
                                          overlay->setVisible(false);
                                          // This also stops the blink and this same sequence,
                                          // along with the blinks of any earlier calls.
                                          overlay->stopAllActions();
                                      }),
                                      nullptr);
    if (show) overlay->runAction(show);
}
