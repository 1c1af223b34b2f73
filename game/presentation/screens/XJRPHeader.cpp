/*
 * Builds the result strip's children in init and runs the winner's trophy drop in startAnim. init
 * sets mirrored_ from the player model's kind and uses it to place every piece: the avatar in its
 * holder, the half ring and its line, the dark name band, the name label, the trophy (winners
 * only, hidden) and the underline. startAnim relies on init having made the trophy and worked out
 * trophyScale_, and without a trophy it does nothing.
 */
#include "game/presentation/screens/XJRPHeader.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/actions/Spawn.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/effects/FShake.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"

namespace {

// Fraction of the ring sprite's unscaled width by which the ring is pushed past the strip's outer
// edge: left of x = 0, or right of x = w when mirrored.
constexpr float kRingOverhang = 0.12f;
const dk::Color3B kWinnerYellow(255, 241, 0);

}  // namespace

XJRPHeader* XJRPHeader::create(const std::shared_ptr<XJPlayer>& player, const dk::Size& size) {
    // new (std::nothrow) gives null instead of throwing, and the check below turns that into a
    // null result, as it does a failed init.
    auto header = dk::RefPtr<XJRPHeader>::adopt(new (std::nothrow) XJRPHeader());
    if (!header || !header->init(player, size)) return nullptr;
    XJRPHeader* made = header.release();
    made->autorelease();
    return made;
}

bool XJRPHeader::init(const std::shared_ptr<XJPlayer>& player, const dk::Size& size) {
    if (!dk::Node::init() || !player) return false;
    const float w = size.width;
    const float h = size.height;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    setContentSize(size);
    // A player with no model is treated like the local one and drawn unmirrored.
    mirrored_ = player->getModel() && player->getModel()->kind != XJPlayerKind::local;
    const bool s = mirrored_;

    // Avatar in its round holder.
    dk::Sprite* picture = GUIUtilities::copySprite(dynamic_cast<dk::Sprite*>(player->getAvatar()));
    // When the copy gives null, for example because the avatar is not a Sprite and the
    // dynamic_cast fails, the default avatar frame is used instead.
    if (picture == nullptr) picture = dk::Sprite::createWithSpriteFrameName(kDefaultAvatarFrame);
    dk::Sprite* holderSprite = dk::Sprite::createWithSpriteFrameName(kHolderFrame);
    if (holderSprite == nullptr) return false;
    holder_ = GUIUtilities::addRoundAvatar(picture, holderSprite, 1.0f);
    const float holderHeight = holder_->getContentSize().height;
    // The scale leaves half a unit of the height free. For example h = 120, unit = 40 and
    // holderHeight = 100 give 120 / 120 = 1.0, so the holder is 100 tall with 20 to spare.
    holder_->setScale(h / (unit / 2.0f + holderHeight));
    holder_->setAnchorPoint(s ? dk::Vec2(1.0f, 0.5f) : dk::Vec2(0.0f, 0.5f));
    holder_->setPosition(s ? dk::Vec2(w, h / 2.0f) : dk::Vec2(0.0f, h / 2.0f));
    addChild(holder_, 2);
    // The scaled holder size. The ring, the band width and the name's offset are all derived from
    // it.
    const float hw = holder_->getContentSize().width * holder_->getScaleX();
    const float hh = holder_->getContentSize().height * holder_->getScaleY();

    // Half ring round the avatar, and the line running from it.
    dk::Vec2 ringPosition(0.0f, h / 2.0f);
    if (dk::Sprite* ring = dk::Sprite::createWithSpriteFrameName(kHalfRingFrame)) {
        const dk::Size ringSize = ring->getContentSize();
        // The ring is drawn 1.3 times the holder's height. For example hh = 100 and a 260-tall
        // frame give 0.5. A zero-height frame keeps scale 1 and avoids a division by zero.
        if (ringSize.height > 0.0f) ring->setScale(1.3f * hh / ringSize.height);
        ring->setAnchorPoint(holder_->getAnchorPoint());
        ring->setFlippedX(s);
        ringPosition = s ? dk::Vec2(w + kRingOverhang * ringSize.width, h / 2.0f)
                         : dk::Vec2(-kRingOverhang * ringSize.width, h / 2.0f);
        ring->setPosition(ringPosition);
        addChild(ring, 2);
    }
    if (dk::Sprite* line = dk::Sprite::createWithSpriteFrameName(kAvatarLineFrame)) {
        line->setAnchorPoint(s ? dk::Vec2(0.0f, 1.0f) : dk::Vec2(1.0f, 1.0f));
        line->setFlippedX(s);
        line->setPosition(ringPosition);
        // Z 0 puts the line under the band (z 1) and under the avatar and ring (z 2).
        addChild(line, 0);
    }

    // Name on its band.
    const dk::Size bandSize(w - hw / 2.0f, 0.6f * h);
    band_ = dk::LayerColor::create(dk::Color4B(0, 0, 0, 224), bandSize.width, bandSize.height);
    if (band_ == nullptr) return false;
    band_->setPosition(dk::Vec2(s ? 0.0f : w - bandSize.width, (h - bandSize.height) / 2.0f));
    addChild(band_, 1);

    GUILabel::Options nameOptions;
    nameOptions.dimensions = dk::Size(0.65f * bandSize.width, bandSize.height);
    nameOptions.hAlign = s ? dk::TextHAlignment::RIGHT : dk::TextHAlignment::LEFT;
    name_ = GUILabel::create(player->getAlias(), nameOptions, GUIUtilities::FONT_SIZE_125 + 5.0f);
    if (name_ == nullptr) return false;
    name_->setAnchorPoint(s ? dk::Vec2(1.0f, 0.5f) : dk::Vec2(0.0f, 0.5f));
    // The name starts half a unit past the holder's far edge and is aligned toward the avatar.
    name_->setPosition(s ? dk::Vec2(w - unit / 2.0f - hw, h / 2.0f) : dk::Vec2(unit / 2.0f + hw, h / 2.0f));
    addChild(name_, 2);

    if (player->isWinner()) {
        trophy_ = dk::Sprite::createWithSpriteFrameName(kTrophyFrame);
        if (trophy_ != nullptr) {
            const float trophyHeight = trophy_->getContentSize().height;
            // This makes the trophy exactly as tall as the band. If the frame has zero height,
            // trophyScale_ stays 1.
            if (trophyHeight > 0.0f) trophyScale_ = bandSize.height / trophyHeight;
            trophy_->setScale(trophyScale_);
            // The trophy sits one unit in from the end opposite the avatar. It stays hidden until
            // startAnim, on z 5 above everything else.
            trophy_->setPosition(s ? dk::Vec2(unit, h / 2.0f) : dk::Vec2(w - unit, h / 2.0f));
            trophy_->setVisible(false);
            addChild(trophy_, 5);
        }
    }

    underline_ = dk::Sprite::createWithSpriteFrameName(kUnderlineFrame);
    if (underline_ != nullptr) {
        // The underline is anchored at the end opposite the avatar and runs inward from it, a
        // quarter unit above the bottom.
        underline_->setAnchorPoint(s ? dk::Vec2(0.0f, 0.5f) : dk::Vec2(1.0f, 0.5f));
        underline_->setFlippedX(!s);
        if (player->isWinner()) underline_->setColor(kWinnerYellow);
        underline_->setPosition(s ? dk::Vec2(0.0f, unit / 4.0f) : dk::Vec2(w, unit / 4.0f));
        addChild(underline_, 2);
    }
    return true;
}

void XJRPHeader::startAnim() {
    if (trophy_ == nullptr) return;
    const float t = trophyScale_;
    // The trophy starts at 30 times its final scale and fully transparent. For example
    // trophyScale_ 0.5 starts at 15 and shrinks down onto the strip.
    trophy_->setScale(30.0f * t);
    trophy_->setOpacity(0);
    trophy_->setVisible(true);
    auto* fade =
        dk::Sequence::create(dk::DelayTime::create(kTrophyDelay),
                             dk::EaseIn::create(dk::FadeIn::create(kTrophyDrop), 3.0f), dk::CallFunc::create([] {
                                 // The scene is looked up when the fade ends rather than captured
                                 // now, so the shake goes to whatever scene is running at that
                                 // moment, or to none.
                                 dk::Scene* scene = dk::Director::getInstance()->getRunningScene();
                                 if (scene != nullptr) {
                                     scene->runAction(FShake::create(kShakeDuration, kShakeStrength));
                                 }
                             }),
                             nullptr);
    auto* drop = dk::Sequence::create(dk::DelayTime::create(kTrophyDelay),
                                      dk::EaseIn::create(dk::ScaleTo::create(kTrophyDrop, t), 3.0f), nullptr);
    // Both sequences share the same delay and duration, so the scale and the fade finish together.
    // The shake follows the end of the fade.
    trophy_->runAction(dk::Spawn::create(fade, drop, nullptr));
}
