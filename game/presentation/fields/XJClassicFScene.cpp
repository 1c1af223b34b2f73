/*
 * Builds and animates the decorative background of the classic field. buildBackground adds the
 * sky, clouds, traffic, buildings, backdrop, flocks and kites to the background layer and records
 * them in member lists, and addAmbientParticles may attach the spring particles. When the entrance
 * transition first ends, onEnterTransitionEnd starts an animation on every recorded piece and
 * turns on the per-frame update that drives the kites. Each car and the tram start their next pass
 * from the last step of the current one, so they loop without a timer. Screen points are moved
 * into the layer by taking away the visible origin.
 */
#include "game/presentation/fields/XJClassicFScene.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/presentation/fields/XJFlocking.h"
#include "game/presentation/fields/XJKite.h"

namespace {

// Fair coin from the low bit of rand(); it picks each car's direction.
bool coin() { return (std::rand() & 1) == 1; }

// Moves a screen point into layer coordinates by taking away the visible origin.
dk::Vec2 toLayer(dk::Vec2 point) { return XJUtilities::subtractVisibleOrigin(point); }

}  // namespace

XJClassicFScene* XJClassicFScene::create() { return createScene<XJClassicFScene>(); }

void XJClassicFScene::buildBackground(dk::Node* layer) {
    // Preloads sound set 1 before the traffic, birds and tram can play their effects.
    getSoundManager()->preloadSoundSet(1);
    const dk::Size size = VisibleRect::getRect().size;
    // A flat sky colour the size of the visible area, at the back of the layer.
    if (dk::LayerColor* sky = dk::LayerColor::create(dk::Color4B(130, 204, 241, 255), size.width, size.height)) {
        layer->addChild(sky, zSky);
    }
    addClouds(layer);
    addTraffic(layer);
    // Anchored at their lower-left corner on a line at 39% of the visible height, just above the
    // road at 35%.
    if (dk::Sprite* buildings =
            addFrameSprite("cf_buildings.png", toLayer(dk::Vec2(0.0f, 0.39f * size.height)), layer, zBuildings)) {
        buildings->setAnchorPoint(dk::Vec2::ZERO);
    }
    addBackdrop(kBackdrop, layer, zBackdrop);
    addFlocks(layer);
    addKites(layer);
}

void XJClassicFScene::addClouds(dk::Node* layer) {
    // Low-end devices get no clouds; clouds_ then stays empty and animClouds does nothing.
    if (isLowEnd()) return;
    const float right = VisibleRect::getRight().x;
    const float top = VisibleRect::getTop().y;
    for (int i = 0; i < 3; ++i) {
        // Each cloud starts at a random x across the screen, with its position on the top edge.
        const dk::Vec2 at = toLayer(dk::Vec2(right * XJUtilities::randomFloat(0.0f, 1.0f), top));
        // Frames cf_cloud00 to cf_cloud02; a frame that fails to load is skipped, so clouds_ can
        // hold fewer than three.
        dk::Sprite* cloud = addFrameSprite("cf_cloud0" + std::to_string(i) + ".png", at, layer, zClouds);
        if (!cloud) continue;
        cloud->setScale(XJUtilities::randomFloat(0.8f, 1.0f));
        clouds_.push_back(cloud);
    }
}

void XJClassicFScene::addTraffic(dk::Node* layer) {
    const float road = 0.35f * VisibleRect::getRect().size.height;
    const float right = VisibleRect::getRight().x;
    // Two cars on low-end devices, otherwise a random count from randomInt(5, 10).
    const int count = isLowEnd() ? 2 : static_cast<int>(XJUtilities::randomInt(5, 10));
    for (int i = 0; i < count; ++i) {
        const std::string frame = "cf_car0" + std::to_string(XJUtilities::randomInt(0, 3)) + ".png";
        dk::Sprite* car = dk::Sprite::createWithSpriteFrameName(frame);
        if (!car) continue;
        // A mirrored car faces right and starts left of the screen; the others start right of it.
        const bool fromLeft = coin();
        // Each car starts 150 to 450 points off-screen; a right-hand start also adds half the
        // car's width, so right 1024, width 200 and d 300 give x 1424.
        const float d = XJUtilities::randomFloat(0.5f, 1.5f) * 300.0f;
        const float x = fromLeft ? -d : right + 0.5f * car->getContentSize().width + d;
        car->setPosition(toLayer(dk::Vec2(x, road)));
        car->setAnchorPoint(dk::Vec2(0.5f, 0.0f));
        // The flip flag records the direction; animCar reads it to pick the target edge and the
        // depth.
        car->setFlippedX(fromLeft);
        // Cars heading right are drawn behind cars heading left.
        layer->addChild(car, fromLeft ? zCarsRight : zCarsLeft);
        cars_.push_back(car);
    }

    // The tram is one node holding three copies of one frame laid end to end, each spaced at 97%
    // of the frame width so they overlap slightly.
    dk::Node* tram = dk::Node::create();
    float width = 0.0f;
    float height = 0.0f;
    for (int i = 0; i < 3; ++i) {
        dk::Sprite* part = dk::Sprite::createWithSpriteFrameName("cf_tram.png");
        if (!part) continue;
        width = part->getContentSize().width;
        height = part->getContentSize().height;
        part->setAnchorPoint(dk::Vec2::ZERO);
        part->setPosition(static_cast<float>(i) * width * 0.97f, 0.0f);
        tram->addChild(part);
    }
    // The content size counts three full widths; if no part loads, width and height stay 0 and the
    // tram is an empty node.
    tram->setContentSize(dk::Size(3.0f * width, height));
    // Starts wholly left of the screen, three widths plus 150 to 450 points out; animTram works
    // from this negative x.
    tram->setPosition(toLayer(dk::Vec2(-3.0f * width - XJUtilities::randomFloat(0.5f, 1.5f) * 300.0f, road)));
    layer->addChild(tram, zTram);
    tram_ = tram;
}

void XJClassicFScene::addFlocks(dk::Node* layer) {
    if (isLowEnd()) return;
    // Each of the two flocks draws its own bird count from 15 to 30.
    const int counts[2] = {static_cast<int>(XJUtilities::randomInt(15, 30)),
                           static_cast<int>(XJUtilities::randomInt(15, 30))};
    const struct {
        const char* format;
        int frames;
    } kinds[2] = {{"cf_birdAnim00_%02d.png", 6}, {"cf_birdAnim01_%02d.png", 10}};
    for (int i = 0; i < 2; ++i) {
        XJFlocking* flock = XJFlocking::create();
        // A flock whose create or initFlock fails is skipped and never added to the layer.
        if (!flock || !flock->initFlock(kinds[i].format, kinds[i].frames, counts[i])) continue;
        flock->setSoundManager(getSoundManager());
        // A coin toss puts each flock either behind the kites or in front of the backdrop.
        layer->addChild(flock, std::rand() % 2 == 1 ? zFlockFront : zFlockBehind);
        flocks_.push_back(flock);
    }
}

void XJClassicFScene::addKites(dk::Node* layer) {
    if (isLowEnd()) return;
    const float h = VisibleRect::getRect().size.height;
    const struct {
        dk::Vec2 position;
        float scale;
    } kites[4] = {{{755.0f, 0.7f * h}, 0.7f},
                  {{782.0f, 0.55f * h}, 0.5f},
                  {{918.0f, 0.8f * h}, 0.35f},
                  {{480.0f, 0.87f * h}, 0.4f}};
    // Each kite gets its fixed point shifted by the visible origin and its own scale; a kite that
    // fails to init is skipped.
    for (const auto& k : kites) {
        XJKite* kite = XJKite::create();
        if (!kite || !kite->initKite(XJUtilities::addVisibleOrigin(k.position), k.scale)) continue;
        layer->addChild(kite, zKites);
        kites_.push_back(kite);
    }
}

void XJClassicFScene::addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) {
    // Only attaches the structure, in front of everything else on the layer; a null structure or
    // layer is ignored.
    if (structure && layer) layer->addChild(structure, zBasket);
}

void XJClassicFScene::addAmbientParticles(dk::Node* layer) {
    if (isLowEnd()) return;
    auto* particles = XJParticleManager::getInstance();
    // The system is registered with the shared manager by name and then looked up; only when the
    // lookup finds it is it attached at the left edge and the flag set that onEnterTransitionEnd
    // checks.
    particles->addParticleSystem(kSpringFile, kSpringName);
    if (!particles->getParticleSystem(kSpringName)) return;
    particles->attachParticleSystem(kSpringName, layer, toLayer(VisibleRect::getLeft()), 1.0f);
    springAdded_ = true;
}

void XJClassicFScene::onEnterTransitionEnd() {
    // Read before the base call, so it tells whether an earlier entrance had already ended; only
    // the first end starts the animations, and a later one would otherwise start second copies.
    const bool first = !hasEntranceEnded();
    XJGameplayScene::onEnterTransitionEnd();
    if (!first) return;
    animClouds();
    for (dk::Sprite* car : cars_) animCar(car);
    if (tram_) animTram();
    for (XJFlocking* flock : flocks_) flock->runAnim();
    for (XJKite* kite : kites_) kite->runAnim();
    // The registry is shared by every match: only a system this scene attached may start here.
    if (springAdded_) XJParticleManager::getInstance()->playParticleSystem(kSpringName);
    // Turns on update, which the kites need every frame.
    scheduleUpdate();
}

void XJClassicFScene::update(float dt) {
    // Only the kites need per-frame work; every other decoration runs on actions.
    for (XJKite* kite : kites_) kite->update(dt);
}

void XJClassicFScene::animClouds() {
    // The visible origin turns the screen's x edges into layer x.
    const dk::Vec2 origin = dk::Director::getInstance()->getVisibleOrigin();
    cloudDurations_.clear();
    for (dk::Sprite* cloud : clouds_) {
        const float r = XJUtilities::randomFloat(0.0f, 1.0f);
        const float halfWidth = 0.5f * cloud->getContentSize().width;
        // The cloud's y is a layer coordinate already; only the screen's x edges are converted.
        const float y = cloud->getPositionY();
        // Start is left of the screen by half a width plus up to 400 points more: left edge 0,
        // width 200 and r 0.5 give x -300 before the origin is taken away.
        const dk::Vec2 start(VisibleRect::getLeftTop().x - halfWidth - 400.0f * r - origin.x, y);
        // Ends just past the right edge; the first pass starts from the random x set in addClouds,
        // and every later pass starts from start.
        const dk::Vec2 end(VisibleRect::getRightTop().x + halfWidth - origin.x, y);
        // The drift takes 25 to 35 seconds and the wait 2 to 4; only the drift time is recorded.
        const int duration = static_cast<int>(XJUtilities::randomInt(25, 35));
        const int pause = static_cast<int>(XJUtilities::randomInt(2, 4));
        cloudDurations_.push_back(duration);
        auto* pass = dk::Sequence::create(dk::MoveTo::create(static_cast<float>(duration), end),
                                          dk::CallFunc::create([cloud, start] { cloud->setPosition(start); }),
                                          dk::DelayTime::create(static_cast<float>(pause)), nullptr);
        cloud->runAction(dk::RepeatForever::create(pass));
    }
}

void XJClassicFScene::animCar(dk::Sprite* car) {
    // A flipped car faces right and drives to the right edge.
    const bool toRight = car->isFlippedX();
    const float halfWidth = 0.5f * car->getContentSize().width;
    const float y = car->getPositionY();
    const float right = VisibleRect::getRight().x - dk::Director::getInstance()->getVisibleOrigin().x;
    // Drives until it is just off-screen: half a width past the right edge, or half a width left
    // of x 0.
    const float targetX = toRight ? right + halfWidth : -halfWidth;
    // The depth is set again on each pass because the direction changes.
    car->setLocalZOrder(toRight ? zCarsRight : zCarsLeft);

    XJSoundManager* sounds = getSoundManager();
    // Each pass waits 0 to 3 seconds, plays "car" with a chance of 0.2, then drives for 3 to 6
    // seconds.
    auto* pass = dk::Sequence::create(
        dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(0, 3))), dk::CallFunc::create([sounds] {
            if (XJUtilities::randomFloat(0.0f, 1.0f) < 0.2f) {
                sounds->playEffect("car", false, XJUtilities::randomFloat(0.4f, 0.8f), 1.0f);
            }
        }),
        dk::MoveTo::create(static_cast<float>(XJUtilities::randomInt(3, 6)), dk::Vec2(targetX, y)),
        dk::CallFunc::create([this, car] {
            car->setFlippedX(!car->isFlippedX());
            animCar(car);
        }),
        nullptr);
    car->runAction(pass);
}

void XJClassicFScene::animTram() {
    // Each pass mirrors x about the screen centre: from x -1000 with centre 512, d is 1512, s is
    // 3024 and with width 600 end is 1424; the next pass then goes from 1424 back to -1000.
    const dk::Vec2 p = tram_->getPosition();
    const float w = tram_->getContentSize().width;
    const dk::Vec2 c = VisibleRect::getCenter();
    const float d = std::fabs(p.x - c.x);
    const float s = p.x < 0.0f ? 2.0f * d : -2.0f * d;
    const float end = p.x + s - w;
    const float duration = static_cast<float>(XJUtilities::randomInt(3, 6));

    XJSoundManager* sounds = getSoundManager();
    // Waits 10 to 20 seconds and plays "tram". It spends 80% of the duration reaching 40% of end,
    // then overshoots and settles at half of end, stops for a second and speeds up to end.
    auto* pass = dk::Sequence::create(
        dk::DelayTime::create(static_cast<float>(XJUtilities::randomInt(10, 20))),
        dk::CallFunc::create([sounds] { sounds->playEffect("tram", false, 0.0f, 1.0f); }),
        dk::MoveTo::create(0.8f * duration, dk::Vec2(0.4f * end, p.y)),
        dk::EaseBackOut::create(dk::MoveTo::create(0.2f * duration, dk::Vec2(0.5f * end, p.y))),
        dk::DelayTime::create(1.0f), dk::EaseIn::create(dk::MoveTo::create(0.5f * duration, dk::Vec2(end, p.y)), 3.0f),
        dk::CallFunc::create([this] { animTram(); }), nullptr);
    tram_->runAction(pass);
}
