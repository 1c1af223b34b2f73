/*
 * Keeps one player's balls, the indicator that marks where the next ball is released, and its
 * score model, and launches throws into the physics world. init builds the balls and then the
 * score model. createBallBodies gives each ball a body that stays inactive until thrown, and
 * throwBall refuses every throw unless exactly kBallCount balls exist. Balls are used in turn,
 * wrapping back to the first. Each throw counts a shot, either here or, for a peer's replayed
 * throw, through the controller, and each ball's countdown ends its flight and lowers the
 * in-flight count.
 */
#include "game/match/control/XJPlayer.h"

#include <box2d/box2d.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJPlayerAction.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/XJMatchServices.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJBall.h"
#include "game/match/world/XJCollisionFilter.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"

namespace {

// The catalogue balls of the "weirdBalls" field, by pool index.
constexpr int kWeirdBalls[XJPlayer::kBallCount] = {1, 2, 3, 5, 1, 2};

// A sprite of the sheet frame; a frame that is not loaded is logged and stands as an empty sprite.
dk::Sprite* frameSprite(const char* frame) {
    // A missing frame still yields a sprite, so the indicator and ray are made and simply show
    // nothing; null comes back only if even the empty sprite cannot be made.
    if (dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frame)) return sprite;
    dk::log("XJPlayer: sprite frame \"%s\" is not loaded", frame);
    return dk::Sprite::create();
}

}  // namespace

XJPlayer::XJPlayer() = default;

XJPlayer::~XJPlayer() {
    // A ball still in a layer must not finish its throw into a player that is gone.
    for (auto& ball : balls_) {
        if (ball) ball->stopAllActions();
    }
}

// Context and model are moved in before createBalls, which makes no balls when either is null.
// createBalls hands each ball the controller_ held at this moment.
void XJPlayer::init(std::shared_ptr<XJGameContext> context, std::shared_ptr<XJPlayerModel> model) {
    context_ = std::move(context);
    model_ = std::move(model);
    createBalls();
    scoreModel_ = std::make_shared<XJScoreModel>(this);
}

// An empty id when there is no model.
std::string XJPlayer::getId() const { return model_ ? model_->playerId : std::string(); }

std::string XJPlayer::getAlias() const { return model_ ? model_->alias : std::string(); }

dk::Node* XJPlayer::getAvatar() const { return model_ ? model_->getAvatar() : nullptr; }

std::shared_ptr<XJMultiplayerMatch> XJPlayer::getMultiplayerMatch() const { return model_ ? model_->match : nullptr; }

bool XJPlayer::isWeirdBalls() const { return context_ && XJGame::isWeirdBallsKey(context_->model.field.key); }

// The index is taken modulo kBallCount through an unsigned cast, so index kBallCount picks entry 0
// again. Each call returns a new model built from the catalogue entry's body, not the entry
// itself.
std::shared_ptr<XJBodyModel> XJPlayer::getBallModel(int index) const {
    if (isWeirdBalls()) {
        const auto& catalogue = XJGameItemCatalog::getBalls();
        const int at = kWeirdBalls[static_cast<unsigned>(index) % kBallCount];
        if (static_cast<std::size_t>(at) < catalogue.size() && catalogue[at]) {
            return std::make_shared<XJBodyModel>(catalogue[at]->body);
        }
        return nullptr;
    }
    return model_ ? model_->ball : nullptr;
}

// All or nothing: any ball that cannot be made or initialised clears the whole list, and throwBall
// then refuses every throw of this player.
void XJPlayer::createBalls() {
    if (!context_ || !model_) return;
    for (int i = 0; i < kBallCount; ++i) {
        auto ballModel = getBallModel(i);
        auto ball = ballModel ? XJBall::create() : nullptr;
        if (!ball) {
            dk::log("XJPlayer: player \"%s\" has no ball model; it gets no balls", model_->playerId.c_str());
            balls_.clear();
            return;
        }
        ball->setController(controller_);
        if (!ball->init(this, ballModel)) {
            dk::log("XJPlayer: ball %d of player \"%s\" did not initialise", i, model_->playerId.c_str());
            balls_.clear();
            return;
        }
        // Balls of every non-local player are drawn with the grey program.
        if (model_->kind != XJPlayerKind::local) XJUtilities::setGLProgramRecursive(ball.get(), kGreyProgram);
        balls_.push_back(std::move(ball));
    }
}

// Local balls get one collision category and mask, and all other players' balls get another. A
// ball whose body cannot be made is skipped, and throwBall later drops any throw that falls to it.
void XJPlayer::createBallBodies(b2World* world) {
    const bool local = model_ && model_->kind == XJPlayerKind::local;
    const XJCollisionFilter kind = local ? XJCollisionFilter::localBall() : XJCollisionFilter::otherBall();
    for (auto& ball : balls_) {
        if (!ball || !ball->createBody(world)) continue;
        b2Filter filter;
        filter.categoryBits = kind.category;
        filter.maskBits = kind.mask;
        filter.groupIndex = 0;
        ball->getFixture()->SetFilterData(filter);
        // Inactive until throwBall activates it.
        ball->setActive(false);
    }
}

// throwBall only throws while the list holds exactly kBallCount balls.
void XJPlayer::addBall(dk::RefPtr<XJBall> ball) {
    if (ball) balls_.push_back(std::move(ball));
}

void XJPlayer::removeBalls() {
    for (auto& ball : balls_) {
        if (ball) ball->removeFromParent(true);
    }
    balls_.clear();
}

// Replaces any earlier indicator. ray_ is its child, so it is cleared along with it.
void XJPlayer::createBallIndicator(dk::Node* parent) {
    if (indicator_) {
        indicator_->removeFromParent(true);
        indicator_ = nullptr;
        ray_ = nullptr;
    }
    dk::Sprite* indicator = frameSprite(kIndicatorFrame);
    if (!indicator) return;
    indicator_.reset(indicator);
    // Placed before it is added, so it never shows at the origin in its parent.
    placeNextBall();
    if (parent) parent->addChild(indicator_);

    dk::Sprite* ray = frameSprite(kRayFrame);
    if (!ray) return;
    // Half opacity, centred on the indicator and behind it (z -1). Each 2.5 s cycle turns it once
    // clockwise while its scale drops to 0.7 and comes back within the first 2 s.
    ray->setOpacity(128);
    ray->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    const auto& size = indicator_->getContentSize();
    ray->setPosition(dk::Vec2(size.width * 0.5f, size.height * 0.5f));
    auto* scale = dk::ScaleBy::create(1.0f, 0.7f);
    auto* glow = dk::Spawn::create(dk::RotateBy::create(2.5f, -360.0f),
                                   dk::Sequence::create(scale, scale ? scale->reverse() : nullptr, nullptr), nullptr);
    if (auto* forever = glow ? dk::RepeatForever::create(glow) : nullptr) ray->runAction(forever);
    indicator_->addChild(ray, -1);
    ray_ = ray;
}

// Returns the release point in coordinates relative to the visible origin, the same space as a
// throw's release point. With no usable spawn area it returns the indicator's current position, or
// a zero vector when there is no indicator.
dk::Vec2 XJPlayer::placeNextBall() {
    dk::Vec2 q;
    const auto* field = context_ ? &context_->model.field : nullptr;
    const int at = field ? field->spawnIndex : -1;
    if (!field || at < 0 || static_cast<std::size_t>(at) >= field->spawnAreas.size() ||
        field->spawnAreas[at].size() < 2) {
        dk::log("XJPlayer: the field has no spawn area %d; the next ball stays where it is", at);
        return indicator_ ? indicator_->getPosition() : q;
    }
    const dk::Vec2& p0 = field->spawnAreas[at][0];  // top left
    const dk::Vec2& p1 = field->spawnAreas[at][1];  // bottom right
    // The first point is the top left and the second the bottom right. For example, (100, 300) and
    // (200, 250) give a rectangle at (100, 250) that is 100 wide and 50 high.
    q = XJUtilities::randomPointInRect(dk::Rect(p0.x, p1.y, p1.x - p0.x, p0.y - p1.y));
    const dk::Vec2 position = XJUtilities::subtractVisibleOrigin(q);
    if (!indicator_) return position;
    indicator_->setPosition(position);
    // On the weirdBalls field the indicator shows the image of the ball thrown next.
    if (isWeirdBalls()) updateBallIndicatorSkin();
    return indicator_->getPosition();
}

void XJPlayer::setBallIndicatorPosition(const dk::Vec2& position) {
    if (indicator_) indicator_->setPosition(position);
}

// The ray is re-centred because the new frame may change the indicator's size.
void XJPlayer::updateBallIndicatorSkin() {
    if (!indicator_ || balls_.empty()) return;
    const auto& ball = balls_[static_cast<std::size_t>(nextBall_) % balls_.size()];
    const auto model = ball ? ball->getBodyModel() : nullptr;
    if (!model) return;
    dk::SpriteFrame* frame = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(model->image);
    if (!frame) {
        dk::log("XJPlayer: sprite frame \"%s\" is not loaded", model->image.c_str());
        return;
    }
    indicator_->setSpriteFrame(frame);
    if (ray_) {
        const auto& size = indicator_->getContentSize();
        ray_->setPosition(dk::Vec2(size.width * 0.5f, size.height * 0.5f));
    }
}

// The basket is moved into release-point space. The distance in points divided by ptm gives
// metres, and a release at kLongShotMetres or farther scores kLongShotPoints. Without a controller
// or context it scores kShotPoints.
int XJPlayer::getShotPoints(const dk::Vec2& releasePoint) const {
    if (!controller_ || !context_) return kShotPoints;
    const dk::Vec2 basket = XJUtilities::subtractVisibleOrigin(controller_->getBasketPosition());
    const float metres = releasePoint.distance(basket) / context_->model.ptm;
    return metres >= kLongShotMetres ? kLongShotPoints : kShotPoints;
}

void XJPlayer::throwBall(const XJPlayerAction& action, int remoteThrow) {
    // This size check keeps balls_[nextBall_] in range, since nextBall_ cycles from 0 to
    // kBallCount - 1.
    if (balls_.size() != static_cast<std::size_t>(kBallCount) || !context_) {
        dk::log("XJPlayer: player \"%s\" has no balls to throw", getId().c_str());
        return;
    }
    const dk::RefPtr<XJBall> ball = balls_[nextBall_];
    b2Body* body = ball->getBody();
    if (!body) {
        dk::log("XJPlayer: ball %d has no body; the throw is dropped", nextBall_);
        return;
    }
    const dk::Vec2 release(action.releaseX, action.releaseY);
    // Points are fixed at release, from where the ball leaves the hand.
    ball->setPoints(getShotPoints(release));
    ball->setRemoteThrow(remoteThrow);
    ball->setActive(true);

    const float ptm = context_->model.ptm;
    // The release point is relative to the visible origin and the body lives in metres. For
    // example, with ptm 32, a scene point of (320, 64) becomes (10, 2).
    const dk::Vec2 at = XJUtilities::addVisibleOrigin(release);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetTransform(b2Vec2(at.x / ptm, at.y / ptm), 0.0f);
    // The velocity is used as given, already in world units.
    body->SetLinearVelocity(b2Vec2(action.velocityX, action.velocityY));
    // Between 2 pi and 3 pi radians per second, counter-clockwise.
    const double r = static_cast<double>(std::rand());
    const double spin = (r / 2147483647.0 + 1.0) * std::numbers::pi + std::numbers::pi;
    body->SetAngularVelocity(static_cast<float>(spin));
    ball->setTrailColorBySpeed(dk::Vec2(action.velocityX, action.velocityY));

    // Ending a ball's life lowers ballsInFlight_, which the controller counts before replaying a
    // peer's throw.
    ball->initCountDown([this] {
        --ballsInFlight_;
        if (controller_ && controller_->onBallFinished) controller_->onBallFinished();
    });

    nextBall_ = nextBall_ == kBallCount - 1 ? 0 : nextBall_ + 1;
    ++ballsInFlight_;
    // A replayed throw of a peer counts its shot through the controller, which adds it only where
    // the peer's score report has not already covered that throw.
    if (remoteThrow >= 0 && controller_) {
        controller_->addRemoteShot(*this, remoteThrow);
    } else {
        scoreModel_->addTotalShots(1);
    }

    // throwCount_ numbers every throw of this player from 0. In level mode, every ball after the
    // first is drawn grey.
    const int number = throwCount_;
    ball->setNumber(number);
    ++throwCount_;

    if (number > 0 && controller_ && controller_->isLevelMode()) {
        XJUtilities::setGLProgramRecursive(ball.get(), kGreyProgram);
    }
    if (controller_ && controller_->onBallThrown) controller_->onBallThrown(number);
}

void XJPlayer::submitScore() {
    if (!context_) return;
    // Scores 0 when there is no score model.
    XJMatchServices::get()->submitFieldScore(context_->model.field.type, scoreModel_ ? scoreModel_->getScore() : 0);
}

// Only the score is filled in; this state goes out with each local throw sent online.
XJPlayerScoreState XJPlayer::getPlayerState() const {
    XJPlayerScoreState state;
    state.score = scoreModel_ ? scoreModel_->getScore() : 0;
    return state;
}
