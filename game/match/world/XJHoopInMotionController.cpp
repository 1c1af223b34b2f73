/*
 * Moves the basket in fields whose hoop moves, and sets this up in two steps. setStructureParts
 * and init gather the sprites and bodies, read the motion settings, place the motion node at the
 * basket body's pixel position and record each item's offset from that node. initMotion then
 * starts the node's eased loops, and from then on update moves every body with SetTransform and
 * every part to the node's position minus its offset.
 */
#include "game/match/world/XJHoopInMotionController.h"

#include <box2d/box2d.h>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/ActionEase.h"
#include "engine/scene/easing/EaseActions.h"
#include "game/match/control/XJGameController.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace {

// 180 / π, used to turn a wheel's angle in radians into degrees.
constexpr double kDegreesPerRadian = 57.295779513082;
constexpr float kEaseRate = 2.0f;

// Throws naming the missing key, so init fails before any state changes.
b2Body* required(b2Body* body, const char* key) {
    if (!body)
        throw XJMissingWorldElement(std::string("The moving hoop needs the body \"") + key + "\" in the field layout");
    return body;
}

template <class Record>
b2Body* bodyOf(const std::shared_ptr<Record>& record) {
    return record ? record->getBody() : nullptr;
}

dk::Vec2 positionOf(const b2Body* body) { return dk::Vec2(body->GetPosition().x, body->GetPosition().y); }

dk::FiniteTimeAction* eased(float duration, const dk::Vec2& by) {
    return dk::EaseInOut::create(dk::MoveBy::create(duration, by), kEaseRate);
}

// The name is copied into a string the callback owns.
dk::FiniteTimeAction* dispatching(const char* eventName) {
    const std::string name = eventName;
    return dk::CallFunc::create([name] { dk::Director::getInstance()->getEventDispatcher()->dispatchCustom(name); });
}

}  // namespace

void XJHoopInMotionController::init() {
    auto game = controller_ ? controller_->getGame() : nullptr;
    if (!game || !game->getContext())
        throw XJMissingWorldElement("The moving hoop needs the match registry and its context");

    // Every body is found before anything changes, so a layout without one of them leaves no half
    // set-up behind.
    std::vector<XJMovingBody> bodies;
    bodies.push_back(
        {"EBackboard", XJMovingBody::atOrigin, required(bodyOf(game->getEdge("EBackboard")), "EBackboard"), {}});
    bodies.push_back(
        {"EBasketHoop", XJMovingBody::atOrigin, required(bodyOf(game->getEdge("EBasketHoop")), "EBasketHoop"), {}});
    // Third entry: basketBody_ is read below as bodies_[2], so this order must stay.
    bodies.push_back({"SBBasketHoop",
                      XJMovingBody::basketBody,
                      required(bodyOf(game->getStaticBody("SBBasketHoop")), "SBBasketHoop"),
                      {}});
    for (const char* sensor : {"SBasketS01", "SBasketS02", "SForbidden"})
        bodies.push_back({sensor, XJMovingBody::atOrigin, required(bodyOf(game->getSensor(sensor)), sensor), {}});
    // Only the net's top row follows the motion; null entries are skipped, and a missing or empty
    // net adds nothing.
    if (auto net = controller_->getNet(); net && !net->getRows().empty()) {
        const auto& top = net->getRows().front();
        for (std::size_t j = 0; j < top.size(); ++j) {
            if (top[j]) bodies.push_back({"NetBody0" + std::to_string(j), XJMovingBody::netNode, top[j], {}});
        }
    }
    dk::Node* layer = controller_->getForegroundLayer();
    if (!layer) throw XJMissingWorldElement("The moving hoop needs the match's foreground layer");

    bodies_ = std::move(bodies);
    ptm_ = static_cast<int>(game->getContext()->model.ptm);
    const auto& field = game->getContext()->model.field;
    timeH_ = field.timeH;
    timeV_ = field.timeV;
    delay_ = field.delay;
    maxIncreaseX_ = field.maxIncreaseX;
    maxIncreaseY_ = field.maxIncreaseY;

    basketBody_ = bodies_[2].body;
    // Metres to pixels: a body at (3, 4) m with ptm 100 puts the motion node at (300, 400).
    startPosition_ = positionOf(basketBody_) * static_cast<float>(ptm_);

    // A second init removes the earlier motion node from its layer before replacing it.
    if (motionNode_) motionNode_->removeFromParent(true);
    // The layer owns it; kept until this controller ends, so no frame sees it gone.
    motionNode_.reset(dk::Node::create());
    motionNode_->setPosition(startPosition_);
    layer->addChild(motionNode_);

    const dk::Vec2 motionMetres = motionNode_->getPosition() / static_cast<float>(ptm_);
    for (auto& b : bodies_) {
        if (b.anchoring == XJMovingBody::basketBody || b.anchoring == XJMovingBody::netNode) {
            // Keeps the body at a fixed distance from the node, so update shifts it by exactly the
            // node's movement.
            b.offset = motionMetres - positionOf(b.body);
        } else {
            // With this offset, update places the body at the node's displacement from its start:
            // (0, 0) at first, then (0.5, 0) once the node has moved 50 px right with ptm 100.
            b.offset = startPosition_ / static_cast<float>(ptm_);
        }
    }
    for (auto& p : parts_) {
        const bool wheel = p.name.find("BWheel") != std::string::npos;
        // Wheels get a zero offset because update only turns them; parts without a node also get
        // zero.
        p.offset = wheel || !p.node ? dk::Vec2::ZERO : motionNode_->getPosition() - p.node->getPosition();
    }
}

XJHoopInMotionController::~XJHoopInMotionController() = default;

void XJHoopInMotionController::setStructureParts(const std::vector<XJBasketPart>& parts) {
    parts_ = parts;
    for (auto& p : parts_) {
        if (p.name.find("BWheel") != std::string::npos) {
            p.isWheel = true;
            // Half the content width: a wheel 40 px wide gives a radius of 20.
            if (p.node) wheelRadius_ = p.node->getContentSize().width * 0.5f;
        } else if (p.name == "BShadow") {
            p.isShadow = true;
        }
    }
}

void XJHoopInMotionController::initMotion() {
    if (!motionNode_) return;
    auto* up = eased(timeV_ * 0.5f, dk::Vec2(0.0f, maxIncreaseY_));
    auto* down = eased(timeV_ * 0.5f, dk::Vec2(0.0f, -maxIncreaseY_));
    auto* right = eased(timeH_ * 0.5f, dk::Vec2(maxIncreaseX_, 0.0f));
    auto* left = eased(timeH_ * 0.5f, dk::Vec2(-maxIncreaseX_, 0.0f));
    // One vertical cycle lasts timeV: with timeV 4, the node rises for 2 s after the engine-on
    // event and falls for 2 s after the engine-off event.
    auto* vertical = dk::Sequence::create(dispatching(kEngineOnEvent), up, dispatching(kEngineOffEvent), down, nullptr);
    // One horizontal cycle lasts timeH plus two delays, so the two loops drift against each other
    // unless their lengths match.
    auto* horizontal =
        dk::Sequence::create(dk::DelayTime::create(delay_), right, dk::DelayTime::create(delay_), left, nullptr);
    motionNode_->runAction(dk::RepeatForever::create(vertical));
    motionNode_->runAction(dk::RepeatForever::create(horizontal));
    started_ = true;
}

void XJHoopInMotionController::update() {
    if (!started_ || !motionNode_) return;
    const dk::Vec2 motion = motionNode_->getPosition();
    const dk::Vec2 motionMetres = motion / static_cast<float>(ptm_);
    for (const auto& b : bodies_) {
        // Body position is the node's position in metres minus the offset set in init; the angle
        // is kept.
        const dk::Vec2 p = motionMetres - b.offset;
        b.body->SetTransform(b2Vec2(p.x, p.y), b.body->GetAngle());
    }
    for (const auto& part : parts_) {
        dk::Node* node = part.node;
        if (!node) continue;
        if (part.isWheel) {
            // Rolling without slipping: the angle turned is the distance the stand slid over the radius.
            if (wheelRadius_ != 0.0f && node->getParent()) {
                // Uses the parent's absolute x, not its displacement: an x of 40 with radius 20
                // gives 2 rad, about 114.6 degrees.
                node->setRotation(
                    static_cast<float>(node->getParent()->getPositionX() / wheelRadius_ * kDegreesPerRadian));
            }
        } else if (part.isShadow) {
            // The shadow and BStructure follow only in x and keep their own y.
            node->setPositionX(motion.x - part.offset.x);
        } else if (part.name == "BStructure") {
            node->setPositionX(motion.x - part.offset.x);
        } else {
            node->setPosition(motion - part.offset);
        }
    }
}

void XJHoopInMotionController::pauseMotion() {
    // Pausing the node's actions holds every body and part still, since update only copies the
    // node's position.
    if (motionNode_) dk::Director::getInstance()->getActionManager()->pauseTarget(motionNode_);
}

void XJHoopInMotionController::resumeMotion() {
    if (motionNode_) dk::Director::getInstance()->getActionManager()->resumeTarget(motionNode_);
}
