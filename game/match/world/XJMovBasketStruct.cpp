/*
 * Builds the on-screen basket for one of two fields and records its sprites as named parts.
 * initBasket strips the visible origin from the caller's position in place and then picks the
 * classic or Jupiter builder by field type. Both builders share buildFront for the hoop, backboard
 * and half backboard, then add their own pieces: a wheeled stand and shadow on the classic court,
 * or an engine flame, ground shadow and exhaust on Jupiter. Sprites are split between this node
 * and the given layer. The Jupiter builder also fills both engine callbacks.
 */
#include "game/match/world/XJMovBasketStruct.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJFieldModel.h"
#include "game/match/support/XJUtilities.h"

namespace {

// A frame that is not loaded stands as an empty sprite, so the basket keeps its parts.
dk::Sprite* spriteOf(const std::string& frame) {
    dk::Sprite* s = dk::Sprite::createWithSpriteFrameName(frame);
    // Logging the frame name lets a missing atlas entry be traced, while every caller still gets a
    // sprite pointer to size and place.
    if (!s) {
        dk::log("Basket: no sprite frame \"%s\"", frame.c_str());
        s = dk::Sprite::create();
    }
    return s;
}

// The name is copied into the part from the literal, so the caller's string need not outlive the
// call.
XJBasketPart part(const char* name, dk::Node* node) {
    XJBasketPart p;
    p.name = name;
    p.node = node;
    return p;
}

float width(const dk::Node* n) { return n->getContentSize().width; }
float height(const dk::Node* n) { return n->getContentSize().height; }

}  // namespace

// Gives null when allocation or init fails; otherwise the object is autoreleased, so whoever adds
// it as a child keeps it alive.
XJMovBasketStruct* XJMovBasketStruct::create() {
    auto* s = new (std::nothrow) XJMovBasketStruct();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Clears the part list and drops both callbacks, with their captured flame pointers, before the
// base node goes.
XJMovBasketStruct::~XJMovBasketStruct() {
    parts_.clear();
    engineOnCallback = nullptr;
    engineOffCallback = nullptr;
}

// The field type is stored and the position rewritten before the layer check, so the caller gets
// the origin-free point back even when nothing is built.
void XJMovBasketStruct::initBasket(dk::Vec2& position, dk::Node* layer, int fieldType, float groundHeight) {
    fieldType_ = fieldType;
    position = XJUtilities::subtractVisibleOrigin(position);
    if (!layer) return;
    // A field type other than classic or Jupiter builds nothing and leaves the parts empty.
    if (fieldType == XJFieldModel::classic) {
        initClassicBasket(position, layer);
    } else if (fieldType == XJFieldModel::jupiter) {
        initJupiterBasket(position, layer, groundHeight);
    }
}

// Places the three front sprites from `p`. The hoop and half backboard go on the layer at z 3 and
// 2, and the backboard on this node at z 4. The backboard and half are offset by shares of their
// own sizes, so another frame size keeps the same proportions.
XJMovBasketStruct::Front XJMovBasketStruct::buildFront(const dk::Vec2& p, dk::Node* layer, const FrontLayout& l) {
    Front f;
    f.hoop = spriteOf(l.hoopFrame);
    // Example: a 40-wide hoop at p.x 200 lands at 200 - 20 + 5 = 185, and 5 points below p.
    f.hoop->setPosition(p.x - width(f.hoop) / 2 + 5, p.y - 5);
    layer->addChild(f.hoop, 3);

    // The backboard behind the ball is the structure's; the half in front of it the layer's.
    f.backboard = spriteOf(l.backboardFrame);
    f.backboard->setPosition(f.hoop->getPosition() +
                             dk::Vec2(-l.backboardX * width(f.backboard), l.backboardY * height(f.backboard)));
    addChild(f.backboard, 4);

    f.half = spriteOf(l.halfFrame);
    f.half->setPosition(f.backboard->getPosition() + dk::Vec2(-l.halfX * width(f.half), 2));
    layer->addChild(f.half, 2);
    return f;
}

void XJMovBasketStruct::initClassicBasket(const dk::Vec2& p, dk::Node* layer) {
    // Classic shares: the backboard sits 0.7 of its width left of the hoop and 0.35 of its height
    // above it; the half sits 0.32 of its width left of the backboard.
    const Front front = buildFront(
        p, layer, {"cf_basketHoop.png", "cf_basketBackboard.png", "cf_basketBackboard_half.png", 0.7f, 0.35f, 0.32f});
    dk::Sprite* hoop = front.hoop;
    dk::Sprite* backboard = front.backboard;
    dk::Sprite* half = front.half;

    // The stand stands on the court whatever the rim's height: 480 above the visible bottom.
    dk::Sprite* stand = spriteOf("cf_basketStruct.png");
    // The stand's height is taken from the visible origin, not from p. With origin y 20 and a
    // 100-high stand, its y is 480 + 20 - 40 = 460.
    const float originY = dk::Director::getInstance()->getVisibleOrigin().y;
    stand->setPosition(backboard->getPositionX() - 0.6f * width(stand), (480 + originY) - 0.4f * height(stand));
    addChild(stand, 2);

    dk::Sprite* shadow = spriteOf("cf_basketShadow.png");
    // The shadow and wheels use the stand's own coordinates, so they move with it; z -1 puts the
    // shadow behind the stand.
    shadow->setPosition(0.5f * width(stand), 0.02f * height(stand));
    stand->addChild(shadow, -1);

    struct Wheel {
        const char* name;
        const char* frame;
        dk::Vec2 at;
        int z;
    };
    // Two front wheels at z 2 and two back wheels at z -1 behind the stand. The right-hand ones
    // are placed from the stand's width, so they follow a stand frame of any size.
    const Wheel wheels[] = {
        {"BWheel00", "cf_basketWheel00.png", {25, 20}, 2},
        {"BWheel01", "cf_basketWheel00.png", {width(stand) - 50, 20}, 2},
        {"BWheel02", "cf_basketWheel01.png", {65, 36}, -1},
        {"BWheel03", "cf_basketWheel01.png", {width(stand) - 12, 36}, -1},
    };
    // Assigning replaces parts from any earlier build. The wheels are appended after the four
    // fixed parts, so the order is hoop, backboard, half, structure, then wheels 00 to 03.
    parts_ = {part("BHoop", hoop), part("BBackboard", backboard), part("BBackboardHalf", half),
              part("BStructure", stand)};
    for (const auto& w : wheels) {
        dk::Sprite* wheel = spriteOf(w.frame);
        wheel->setPosition(w.at);
        stand->addChild(wheel, w.z);
        parts_.push_back(part(w.name, wheel));
    }
}

void XJMovBasketStruct::initJupiterBasket(const dk::Vec2& p, dk::Node* layer, float groundHeight) {
    // Jupiter shares: the backboard sits 0.55 of its width left and 0.29 of its height up; the
    // half sits 0.135 of its width left.
    const Front front = buildFront(
        p, layer, {"jf_basketHoop.png", "jf_basketBackboard.png", "jf_basketBackboard_half.png", 0.55f, 0.29f, 0.135f});
    dk::Sprite* hoop = front.hoop;
    dk::Sprite* backboard = front.backboard;
    dk::Sprite* half = front.half;

    // The flame hangs on the half backboard and blinks forever, fading out and in every 0.2 s. It
    // starts hidden, so the callbacks only toggle its visibility while the blink keeps running.
    flame_ = spriteOf("jf_engine_fire.png");
    flame_->setPosition(47, 32);
    half->addChild(flame_, 1);
    flame_->runAction(dk::RepeatForever::create(
        dk::Sequence::create(dk::FadeTo::create(0.1f, 0), dk::FadeTo::create(0.1f, 255), nullptr)));
    flame_->setVisible(false);

    dk::Sprite* shadow = spriteOf("cf_basketShadow.png");
    // Unlike the classic one, this shadow is on this node at the hoop's x and the given ground
    // height, at half opacity.
    shadow->setPosition(hoop->getPositionX(), groundHeight);
    shadow->setOpacity(128);
    addChild(shadow, -1);

    // One exhaust for the whole process: the first Jupiter match registers it, later ones reuse it.
    auto* particles = XJParticleManager::getInstance();
    particles->addParticleSystem(XJParticleManager::kBasketEngineFile, XJParticleManager::kBasketEngine);
    particles->attachParticleSystem(XJParticleManager::kBasketEngine, half, dk::Vec2(47, 40), 1.0f);
    // The exhaust is attached stopped; only engineOnCallback starts it.
    particles->stopParticleSystem(XJParticleManager::kBasketEngine);
    // On low-res devices the exhaust is cut to a 0.3 share of its particles.
    if (XJUtilities::isLowResDevice())
        particles->shrinkParticleSystem(XJParticleManager::kBasketEngine, kLowEndEngineShare);

    // With no stand on this field, the fourth part is the shadow.
    parts_ = {part("BHoop", hoop), part("BBackboard", backboard), part("BBackboardHalf", half),
              part("BShadow", shadow)};

    // The callbacks capture the flame pointer rather than this. Each one switches the flame,
    // exhaust and gas sound together.
    dk::Sprite* flame = flame_;
    engineOnCallback = [flame] {
        flame->setVisible(true);
        XJParticleManager::getInstance()->playParticleSystem(XJParticleManager::kBasketEngine);
        XJSoundManager::getInstance()->playGasSound();
    };
    engineOffCallback = [flame] {
        flame->setVisible(false);
        XJParticleManager::getInstance()->stopParticleSystem(XJParticleManager::kBasketEngine);
        XJSoundManager::getInstance()->stopGasSound();
    };
}
