/*
 * Builds and animates the Jupiter field's decorations. buildBackground makes parallax records
 * (star tiles, a nebula, three planets and a satellite) that update scrolls left each frame at
 * kScrollSpeed times their speed factor; a record that leaves the screen is re-placed by
 * resetPrlNode. Meteors and the overlay nebula start only when the entrance first ends, and each
 * one chains its next pass from the end of its action sequence. The satellite's beep runs on a
 * per-scene keyed timer tracked by beepPending_, which endMatch and the destructor cancel. The
 * engine events forward to the moving basket structure's callbacks.
 */
#include "game/presentation/fields/XJJupiterFScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/presentation/fields/XJLensFlare.h"

namespace {

// It shifts screen points into layer points by subtracting the visible origin.
dk::Vec2 toLayer(dk::Vec2 point) { return XJUtilities::subtractVisibleOrigin(point); }

}  // namespace

XJJupiterFScene* XJJupiterFScene::create() { return createScene<XJJupiterFScene>(); }

XJJupiterFScene::XJJupiterFScene() {
    // A number never given twice, unlike an address a later scene may get.
    static unsigned made = 0;
    // The first scene built gets "sat_sound_1", the next "sat_sound_2", and so on.
    beepKey_ = std::string(kSatelliteSoundKey) + "_" + std::to_string(++made);
}

XJJupiterFScene::~XJJupiterFScene() {
    // The beep lambda captures this, so a timer still waiting must go before the scene does.
    if (beepPending_) XJUtilities::unschedule(beepKey_);
}

void XJJupiterFScene::endMatch() {
    XJGameplayScene::endMatch();
    if (beepPending_) XJUtilities::unschedule(beepKey_);
    beepPending_ = false;
}

void XJJupiterFScene::initEventListeners() {
    XJGameplayScene::initEventListeners();
    // A match without a moving hoop gives no structure: the events then find nothing to switch.
    addEventListener(kEngineOnEvent, [this](dk::EventCustom*) {
        if (basketStructure_ && basketStructure_->engineOnCallback) basketStructure_->engineOnCallback();
    });
    addEventListener(kEngineOffEvent, [this](dk::EventCustom*) {
        if (basketStructure_ && basketStructure_->engineOffCallback) basketStructure_->engineOffCallback();
    });
}

void XJJupiterFScene::buildBackground(dk::Node* layer) {
    // Each asset is added only when its frame loads, so the records list can hold fewer than its
    // full set of entries.
    getSoundManager()->preloadSoundSet(3);
    backgroundLayer_ = layer;
    addStarSky(layer);

    const dk::Vec2 rightTop = VisibleRect::getRightTop();
    if (dk::Sprite* nebula = dk::Sprite::createWithSpriteFrameName("jf_nebula01.png")) {
        // It is placed at 60% of the visible width and height, scrolling at 0.18 of kScrollSpeed.
        const dk::Vec2 at = toLayer(dk::Vec2(0.6f * rightTop.x, 0.6f * rightTop.y));
        nebula->setScale(1.5f);
        nebula->setPosition(at);
        layer->addChild(nebula, zSky);
        records_.push_back({nebula, at, 0.18f, kindNebula});
    }
    addBackdrop(kBackdrop, layer, zBackdrop);
    addPlanets(layer);

    // r1 between 0.5 and 1.5 of the width means the satellite may start off the right edge and
    // only scroll into view later.
    const float r1 = XJUtilities::randomFloat(0.5f, 1.5f);
    const float r2 = XJUtilities::randomFloat(0.6f, 0.8f);
    if (dk::Sprite* satellite = dk::Sprite::createWithSpriteFrameName("jf_satellite.png")) {
        // The satellite turns once every 60 seconds for as long as it exists.
        satellite->runAction(dk::RepeatForever::create(dk::RotateBy::create(60.0f, 360.0f)));
        const dk::Vec2 at = toLayer(dk::Vec2(r1 * rightTop.x, r2 * rightTop.y));
        satellite->setPosition(at);
        layer->addChild(satellite, zSatellite);
        records_.push_back({satellite, at, 1.0f, kindSatellite});
    }
    addMeteors(layer);
}

void XJJupiterFScene::addStarSky(dk::Node* layer) {
    for (int i = 0; i < 6; ++i) {
        // Six tiles use frames 00 to 04 and then 00 again.
        const std::string frame = "jf_starSky0" + std::to_string(i < 5 ? i : 0) + ".png";
        dk::Sprite* tile = dk::Sprite::createWithSpriteFrameName(frame);
        if (!tile) continue;
        // Neighbours overlap by one point, so the strip shows no seam.
        const dk::Vec2 at((tile->getContentSize().width - 1.0f) * static_cast<float>(i), 0.0f);
        tile->setAnchorPoint(dk::Vec2::ZERO);
        tile->setPosition(at);
        layer->addChild(tile, zSky);
        records_.push_back({tile, at, 0.15f, kindStars});
    }
}

void XJJupiterFScene::addPlanets(dk::Node* layer) {
    const dk::Vec2 rightTop = VisibleRect::getRightTop();
    struct Planet {
        const char* frame;
        float minX, maxX, y;
        float minScale, maxScale;
        dk::Color3B colour;
        float spin, speed;
    };
    const Planet planets[] = {
        {"jf_planet00.png", 0.5f, 1.5f, 0.9f, 0.1f, 0.3f, dk::Color3B(90, 90, 90), 0.006f, 0.2f},
        {"jf_planet01.png", 1.0f, 1.5f, 0.8f, 1.0f, 1.1f, dk::Color3B(128, 128, 128), 0.025f, 0.25f},
        {"jf_planet00.png", 2.0f, 3.0f, 0.65f, 1.9f, 2.1f, dk::Color3B(255, 255, 255), 0.0125f, 0.5f},
    };
    for (const Planet& p : planets) {
        // For the first planet, the x position is 0.5 to 1.5 times the right edge, at 90% of the
        // height, with a scale of 0.1 to 0.3.
        const float x = XJUtilities::randomFloat(p.minX, p.maxX) * rightTop.x;
        const float scale = XJUtilities::randomFloat(p.minScale, p.maxScale);
        prlNode record =
            makePlanet(p.frame, toLayer(dk::Vec2(x, p.y * rightTop.y)), kindPlanet, scale, p.spin, p.speed, p.colour);
        // A planet whose frame is missing gets no record, so update never meets a null node.
        if (!record.node) continue;
        layer->addChild(record.node, zPlanets);
        records_.push_back(record);
    }
}

XJJupiterFScene::prlNode XJJupiterFScene::makePlanet(const char* frame, dk::Vec2 position, int kind, float scale,
                                                     float spin, float speedFactor, dk::Color3B colour) {
    dk::Sprite* planet = dk::Sprite::createWithSpriteFrameName(frame);
    if (!planet) return {};
    planet->setColor(colour);
    planet->setScale(scale);
    if (spin > 0.0f) {
        // The low bit of rand picks the direction; a spin of 0.025 gives a RotateBy of 40 seconds
        // per turn.
        const float turn = (std::rand() & 1) == 1 ? 360.0f : -360.0f;
        planet->runAction(dk::RepeatForever::create(dk::RotateBy::create(1.0f / spin, turn)));
    }
    planet->setPosition(position);
    return {planet, position, speedFactor, kind};
}

void XJJupiterFScene::addMeteors(dk::Node* layer) {
    // A low-end device gets two meteors, any other four.
    const int count = isLowEnd() ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        dk::Sprite* meteor = dk::Sprite::createWithSpriteFrameName("jf_comet01.png");
        if (!meteor) continue;
        meteor->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        // The four fade steps last 0.01 to 0.1 s each and are drawn once per meteor, so each
        // meteor repeats its own flicker rhythm.
        const float d1 = XJUtilities::randomFloat(0.01f, 0.1f);
        const float d2 = XJUtilities::randomFloat(0.01f, 0.1f);
        const float d3 = XJUtilities::randomFloat(0.01f, 0.1f);
        const float d4 = XJUtilities::randomFloat(0.01f, 0.1f);
        auto* flicker = dk::Sequence::create(dk::FadeTo::create(d1, 153), dk::FadeTo::create(d2, 255),
                                             dk::FadeTo::create(d3, 178), dk::FadeTo::create(d4, 255), nullptr);
        meteor->runAction(dk::RepeatForever::create(flicker));
        layer->addChild(meteor, zMeteors);
        meteors_.push_back(meteor);
    }
}

void XJJupiterFScene::buildOverlay(dk::Node* layer) {
    if (dk::Sprite* nebula = dk::Sprite::createWithSpriteFrameName("jf_nebula00.png")) {
        nebula->setAnchorPoint(dk::Vec2::ZERO);
        layer->addChild(nebula, 0);
        overlayNebula_ = nebula;
    }
    XJLensFlare* flare = XJLensFlare::create();
    if (!flare) return;
    flare->setLowEnd(isLowEnd());
    // A flare whose set-up fails is never added or kept, so lensFlare_ stays null and neither
    // animate nor update reaches it.
    if (!flare->initLensFlare(layer)) return;
    // The sun rises behind the planets, on the background.
    if (backgroundLayer_) {
        backgroundLayer_->addChild(flare, zSun);
    } else {
        layer->addChild(flare, 0);
    }
    lensFlare_ = flare;
}

void XJJupiterFScene::addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) {
    basketStructure_ = structure;
    // The structure is kept even when the layer is null, so the engine events can still reach it.
    if (structure && layer) layer->addChild(structure, zBasket);
}

void XJJupiterFScene::onEnterTransitionEnd() {
    // The flag is read before the base call because the base sets it; only the first entrance
    // starts the animations.
    const bool first = !hasEntranceEnded();
    XJGameplayScene::onEnterTransitionEnd();
    if (!first) return;
    for (dk::Sprite* meteor : meteors_) animateMeteor(meteor);
    if (overlayNebula_) animateNebula(overlayNebula_);
    if (lensFlare_) lensFlare_->animate();
}

void XJJupiterFScene::update(float dt) {
    // At dt = 1/60, the shift is −3.33 points; star tiles (factor 0.15) move 0.5 points and the
    // satellite 3.33.
    const float shift = -kScrollSpeed * dt;
    for (prlNode& record : records_) {
        record.node->setPositionX(record.node->getPositionX() + record.speedFactor * shift);
    }
    // Re-placed once everything has moved, so a tile joins the strip where its end is now.
    for (prlNode& record : records_) {
        dk::Node* node = record.node;
        // This range covers every kind, so any record wholly past the left edge, by its unscaled
        // width, is re-placed.
        if (record.kind >= kindStars && record.kind <= kindNebula &&
            node->getPositionX() < -node->getContentSize().width) {
            resetPrlNode(record);
        }
    }
    if (lensFlare_) lensFlare_->update(dt);
}

void XJJupiterFScene::resetPrlNode(prlNode& record) {
    dk::Node* node = record.node;
    switch (record.kind) {
        case kindPlanet:
        case kindSatellite:
        case kindNebula: {
            // Example: for start x 600 and a node 100 wide at scale 1.5, the new x is 150 plus 600
            // to 1800, so 750 to 1950.
            const float width = node->getContentSize().width * node->getScaleX();
            const float r = XJUtilities::randomFloat(1.0f, 3.0f);
            node->setPositionX(width + r * record.startPosition.x);
            // About one re-entry in five schedules a beep, 1.5 to 4.5 seconds later, scaled by the
            // same r as the distance.
            if (record.kind == kindSatellite && XJUtilities::randomFloat(0.0f, 1.0f) < 0.2f) {
                XJSoundManager* sounds = getSoundManager();
                // A later re-entry replaces this scene's beep still pending.
                XJUtilities::unschedule(beepKey_);
                beepPending_ = true;
                // The scene cancels the beep when its match ends or it goes, so it outlives neither.
                XJUtilities::timeout(1.5f * r, beepKey_, [this, sounds] {
                    beepPending_ = false;
                    sounds->playEffect("satellite", false, 0.0f, 1.0f);
                });
            }
            break;
        }
        case kindStars: {
            // The tile joins just after the rightmost star tile, overlapping it by one point like
            // the initial strip.
            float end = 0.0f;
            for (const prlNode& other : records_) {
                if (other.kind == kindStars) end = std::max(end, other.node->getPositionX());
            }
            node->setPositionX(end + node->getContentSize().width - 1.0f);
            break;
        }
        default:
            break;
    }
}

void XJJupiterFScene::animateMeteor(dk::Sprite* meteor) {
    const float w = meteor->getContentSize().width;
    const dk::Vec2 rightTop = VisibleRect::getRightTop();
    // Each pass starts one width past the right edge and ends one width before the left, at
    // heights of 50% to 90% of the top, drawn anew each time.
    const dk::Vec2 start = toLayer(dk::Vec2(rightTop.x + w, rightTop.y * XJUtilities::randomFloat(0.5f, 0.9f)));
    const dk::Vec2 end =
        toLayer(dk::Vec2(VisibleRect::getLeftTop().x - w, rightTop.y * XJUtilities::randomFloat(0.5f, 0.9f)));
    const dk::Vec2 d = end - start;
    // The atan2 angle is subtracted from 180 degrees; a level leftward path has atan2 = 180°,
    // which gives rotation 0.
    meteor->setRotation(180.0f - XJUtilities::radiansToDegrees(std::atan2(d.y, d.x)));
    meteor->setPosition(start);

    XJSoundManager* sounds = getSoundManager();
    // It waits 0 to 5 seconds, then plays the sound at a gain of 0.1 to 0.5, and moves for 1 to 2
    // seconds.
    meteor->runAction(dk::Sequence::create(
        dk::DelayTime::create(XJUtilities::randomFloat(0.0f, 5.0f)), dk::CallFunc::create([sounds] {
            const float gain = XJUtilities::randomFloat(0.1f, 0.5f);
            sounds->playEffect("meteor", false, gain, 0.95f + 0.05f * static_cast<float>(XJUtilities::random01()));
        }),
        dk::MoveTo::create(XJUtilities::randomFloat(1.0f, 2.0f), end),
        dk::CallFunc::create([this, meteor] { animateMeteor(meteor); }), nullptr));
}

void XJJupiterFScene::animateNebula(dk::Sprite* nebula) {
    // Its scale k of 1 to 2 also sets how far past each edge the pass begins and ends, so the
    // scaled sprite starts and finishes off screen.
    const float k = XJUtilities::randomFloat(1.0f, 2.0f);
    nebula->setScale(k);
    const dk::Vec2 leftTop = VisibleRect::getLeftTop();
    // y is a negative share (40% to 50%) of the top's height, and it stays the same for the whole
    // pass.
    const float y = leftTop.y * XJUtilities::randomFloat(-0.5f, -0.4f);
    const float w = nebula->getContentSize().width;
    const dk::Vec2 start = toLayer(dk::Vec2(leftTop.x - k * w, y));
    const dk::Vec2 end = toLayer(dk::Vec2(VisibleRect::getRightTop().x + k * w, y));
    nebula->setPosition(start);
    // Each pass waits a whole 10 to 20 seconds, then crosses in 0.5 to 1 second.
    nebula->runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(10, 20))),
                                           dk::MoveTo::create(XJUtilities::randomFloat(0.5f, 1.0f), end),
                                           dk::CallFunc::create([this, nebula] { animateNebula(nebula); }), nullptr));
}
