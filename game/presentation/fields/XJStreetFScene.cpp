/*
 * Builds the street field: a backdrop with a backboard, neon signs, windows, fans, a fence, a cat
 * and garbage, with hoop sprites in front and steam vents as particle systems. Low-end devices get
 * one fan and two vents instead of two and three. After the first end of the entrance, each neon,
 * window and vent runs its own endless loop. Each loop is an action sequence on the sprite or
 * system whose last step calls the same method again with fresh random timings.
 */
#include "game/presentation/fields/XJStreetFScene.h"

#include <cstdlib>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystemQuad.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/fields/XJFan.h"

namespace {

dk::Vec2 toLayer(dk::Vec2 point) { return XJUtilities::subtractVisibleOrigin(point); }

float visibleOriginX() { return dk::Director::getInstance()->getVisibleOrigin().x; }

}  // namespace

XJStreetFScene* XJStreetFScene::create() { return createScene<XJStreetFScene>(); }

XJStreetFScene::~XJStreetFScene() = default;

void XJStreetFScene::buildBackground(dk::Node* layer) {
    getSoundManager()->preloadSoundSet(2);
    addBackdrop(kBackdrop, layer, zBackdrop);
    addFrameSprite("stf_basketBackboard.png", basketInLayer() + dk::Vec2(-85.0f, 51.0f), layer, zBackboard);
    // Kept so the neon loops can start at the entrance's end; each is checked for null before it
    // is animated.
    neonA_ = addFrameSprite("stf_neon01.png", dk::Vec2(778.0f, 437.0f), layer, zNeons);
    neonB_ = addFrameSprite("stf_neon00.png", dk::Vec2(699.0f, 637.0f), layer, zNeons);
    addWindows(layer);

    const int fans = isLowEnd() ? 1 : 2;
    for (int i = 0; i < fans; ++i) {
        XJFan* fan = XJFan::create();
        // Fans sit 100 below the visible top, the first one 100 and the second 250 to the right of
        // the visible left edge, and are converted to layer coordinates.
        const dk::Vec2 at(VisibleRect::getLeft().x + 100.0f + 150.0f * static_cast<float>(i),
                          VisibleRect::getTop().y - 100.0f);
        // A fan that fails to create or init is skipped and never started.
        if (!fan || !fan->initFan(toLayer(at), XJUtilities::randomFloat(0.3f, 1.0f))) continue;
        fan->startFan();
        layer->addChild(fan, zFans);
        fans_.push_back(fan);
    }

    addFence(layer);
    const float right = VisibleRect::getRight().x;
    if (dk::Sprite* cat =
            addFrameSprite("stf_cat.png", dk::Vec2(0.9f * right - visibleOriginX(), 418.0f), layer, zCat)) {
        cat->setAnchorPoint(dk::Vec2::ZERO);
    }
    if (dk::Sprite* garbage =
            addFrameSprite("stf_garbage.png", dk::Vec2(right - visibleOriginX(), 118.0f), layer, zGarbage)) {
        // Anchored on its bottom-right corner, so the garbage ends at the visible right edge.
        garbage->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
    }
}

void XJStreetFScene::addWindows(dk::Node* layer) {
    const dk::Vec2 points[] = {{855.0f, 562.0f}, {952.0f, 562.0f},  {1075.0f, 562.0f}, {855.0f, 662.0f},
                               {952.0f, 662.0f}, {1075.0f, 662.0f}, {954.0f, 452.0f},  {1080.0f, 452.0f}};
    for (const dk::Vec2& point : points) {
        // Each window picks frame 0 or 1 at random.
        const std::string frame = "stf_window0" + std::to_string(XJUtilities::randomInt(0, 1)) + ".png";
        dk::Sprite* window = addFrameSprite(frame, point, layer, zWindows);
        if (!window) continue;
        window->setVisible(false);  // lights off at first
        windows_.push_back(window);
    }
}

void XJStreetFScene::addFence(dk::Node* layer) {
    for (int i = 0; i < 5; ++i) {
        dk::Sprite* panel = dk::Sprite::createWithSpriteFrameName("stf_fenceCk.png");
        if (!panel) continue;
        // Panels sit edge to edge from x 690, each one content width to the right of the previous
        // one.
        panel->setPosition(690.0f + static_cast<float>(i) * panel->getContentSize().width, 390.0f);
        if (dk::Sprite* shadow = dk::Sprite::createWithSpriteFrameName("stf_fence_shadow.png")) {
            // The shadow is the panel's child, so (0, 10) is in the panel's own coordinates; its
            // top-left corner is pinned there and it draws above the panel.
            shadow->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
            shadow->setPosition(0.0f, 10.0f);
            panel->addChild(shadow, 1);
        }
        layer->addChild(panel, zFence);
    }
}

void XJStreetFScene::buildForeground(dk::Node* layer) {
    const dk::Vec2 hoop = basketInLayer() + dk::Vec2(-40.0f, -8.0f);
    addFrameSprite("stf_basketHoop.png", hoop, layer, 2);
    addFrameSprite("stf_basketBackboard_half.png", hoop + dk::Vec2(-57.0f, 60.0f), layer, 1);
}

void XJStreetFScene::addAmbientParticles(dk::Node* layer) {
    const dk::Vec2 points[] = {{170.0f, 15.0f}, {770.0f, 15.0f}, {1290.0f, 15.0f}};
    // On a low-end device the third vent point goes unused.
    const int count = isLowEnd() ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        dk::ParticleSystemQuad* vapor = XJParticleManager::getInstance()->createParticleSystem(kVaporFile);
        if (!vapor) continue;
        if (isLowEnd()) {
            // The particle budget is scaled down and the result truncated to a whole count.
            vapor->setTotalParticles(static_cast<std::int32_t>(kLowEndVaporShare * vapor->getTotalParticles()));
        }
        // Stopped so that no puff shows until the vent loop's first reset.
        vapor->stopSystem();
        vapor->setPosition(points[i]);
        // Each puff emits for 3 to 5 seconds.
        vapor->setDuration(XJUtilities::randomFloat(3.0f, 5.0f));
        layer->addChild(vapor, 0);
        vapors_.emplace_back(vapor);
    }
}

void XJStreetFScene::onEnterTransitionEnd() {
    // Read before the base call; only the first entrance end starts the loops.
    const bool first = !hasEntranceEnded();
    XJGameplayScene::onEnterTransitionEnd();
    if (!first) return;
    if (neonA_) animateNeon(neonA_);
    if (neonB_) animateNeon(neonB_);
    for (dk::Sprite* window : windows_) animateWindow(window);
    for (const auto& vapor : vapors_) animateWaterVapor(vapor.get());
}

void XJStreetFScene::animateNeon(dk::Sprite* neon) {
    // The first dip goes to an opacity of 128 to 255.
    const auto dip = static_cast<std::uint8_t>(XJUtilities::randomInt(128, 255));
    // Half of the time the second dip goes dark.
    const std::uint8_t secondDip = (std::rand() & 1) == 1 ? dip : 0;
    auto fade = [](std::uint8_t to) { return dk::FadeTo::create(XJUtilities::randomFloat(0.01f, 0.1f), to); };
    auto* wait = dk::DelayTime::create(XJUtilities::randomFloat(0.2f, 2.0f));
    // After a wait of 0.2 to 2 seconds, each fade lasts 0.01 to 0.1 seconds: first dip, back to
    // full, second dip (the same value or zero), back to full.
    auto* first = fade(dip);
    auto* back = fade(255);
    auto* second = fade(secondDip);
    auto* again = fade(255);
    neon->runAction(dk::Sequence::create(wait, first, back, second, again,
                                         dk::CallFunc::create([this, neon] { animateNeon(neon); }), nullptr));
}

void XJStreetFScene::animateWindow(dk::Sprite* window) {
    // Every 5 to 15 seconds the window toggles between lit and dark, then schedules its next
    // toggle.
    window->runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(5, 15))),
                                           dk::CallFunc::create([window] { window->setVisible(!window->isVisible()); }),
                                           dk::CallFunc::create([this, window] { animateWindow(window); }), nullptr));
}

void XJStreetFScene::animateWaterVapor(dk::ParticleSystemQuad* vapor) {
    // Right after a restart the puff is still running: the next one waits for it to fade.
    const float base = vapor->isActive() ? vapor->getDuration() + vapor->getLife() + vapor->getLifeVar() : 5.0f;
    // With duration 4, life 2 and lifeVar 1, the wait is a whole number drawn between 7 and 20
    // (20.5 truncated). A stopped vent uses a base of 5, giving 5 to 17.
    const auto low = static_cast<std::uint64_t>(base);
    const auto high = static_cast<std::uint64_t>(base * 1.5f + 10.0f);
    // Taken once here and captured, so the callback uses this same sound manager.
    XJSoundManager* sounds = getSoundManager();
    vapor->runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(low, high))),
                                          dk::CallFunc::create([this, vapor, sounds] {
                                              // The reset starts a new puff, so the rescheduled
                                              // call sees an active system and waits out the whole
                                              // puff.
                                              vapor->resetSystem();
                                              animateWaterVapor(vapor);
                                              sounds->playEffect("waterSpray", false, 0.0f, 1.0f);
                                          }),
                                          nullptr));
}
