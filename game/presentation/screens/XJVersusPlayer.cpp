/*
 * Builds and updates one player slot of the versus screen. create runs init, which builds the
 * round avatar through makeAvatar, sizes the node to it, and puts the alias label on a dark band
 * below the avatar (both sit at negative y, outside the content size). swap changes the model and
 * name at once and animates the avatar change. The old avatar turns edge-on, the new one, hidden
 * until then, turns into view, and the old one removes itself.
 */
#include "game/presentation/screens/XJVersusPlayer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec3.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/RotateActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"

namespace {

constexpr float kNameFade = 1.0f;

// init and swap both use this, so swapping to an empty model also shows kNoName.
std::string aliasOf(const std::shared_ptr<XJPlayerModel>& model) {
    return model ? model->alias : std::string(XJVersusPlayer::kNoName);
}

}  // namespace

XJVersusPlayer* XJVersusPlayer::create(const std::shared_ptr<XJPlayerModel>& model) {
    auto panel = dk::RefPtr<XJVersusPlayer>::adopt(new (std::nothrow) XJVersusPlayer());
    if (!panel || !panel->init(model)) return nullptr;
    XJVersusPlayer* made = panel.release();
    made->autorelease();
    return made;
}

XJVersusPlayer::~XJVersusPlayer() = default;

dk::Node* XJVersusPlayer::makeAvatar(const std::shared_ptr<XJPlayerModel>& model) {
    dk::Sprite* holder = dk::Sprite::createWithSpriteFrameName(kHolderFrame);
    if (holder == nullptr) return nullptr;
    dk::Sprite* picture = nullptr;
    if (!model) {
        picture = dk::Sprite::createWithSpriteFrameName(kWaitingFrame);
    } else {
        // dynamic_cast gives null when the model's avatar is not a Sprite; the fallback below
        // covers a null picture from either branch.
        picture = GUIUtilities::copySprite(dynamic_cast<dk::Sprite*>(model->getAvatar()));
    }
    if (picture == nullptr) picture = dk::Sprite::createWithSpriteFrameName(kDefaultAvatarFrame);
    const float holderWidth = holder->getContentSize().width;
    const float visibleHeight = dk::Director::getInstance()->getVisibleSize().height;
    // Scales the holder so its width becomes 65% of half the visible height: a visible height of
    // 800 and a 200-wide holder give (400 / 200) * 0.65 = 1.3. A zero-width holder keeps scale 1
    // instead of dividing by zero.
    const float factor = holderWidth > 0.0f ? (visibleHeight * 0.5f / holderWidth) * 0.65f : 1.0f;
    return GUIUtilities::addRoundAvatar(picture, holder, factor);
}

bool XJVersusPlayer::init(const std::shared_ptr<XJPlayerModel>& model) {
    if (!dk::Node::init()) return false;
    model_ = model;
    avatar_ = makeAvatar(model);
    if (avatar_ == nullptr) return false;
    const dk::Size size = avatar_->getContentSize();
    const float w = size.width;
    const float h = size.height;
    setContentSize(size);
    avatar_->setPosition(dk::Vec2(w / 2.0f, h / 2.0f));
    addChild(avatar_);

    GUILabel::Options options;
    options.dimensions = dk::Size(0.9f * w, 0.18f * w);
    options.hAlign = dk::TextHAlignment::CENTER;
    options.vAlign = dk::TextVAlignment::CENTER;
    name_ = GUILabel::create(aliasOf(model), options, GUIUtilities::FONT_SIZE_165);
    if (name_ == nullptr) return false;
    name_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    name_->setPosition(dk::Vec2(0.5f * w, -0.3f * h));
    addChild(name_, 2);

    dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 150), w, 0.18f * w);
    if (band == nullptr) return false;
    // The band is 0.18 * w high and starts 0.09 * w below the label's centre, so it is centred on
    // the name; z-order 1 keeps it under the label at 2.
    band->setPosition(dk::Vec2(0.0f, -0.3f * h - 0.09f * w));
    addChild(band, 1);
    return true;
}

void XJVersusPlayer::swap(const std::shared_ptr<XJPlayerModel>& model, const SwapOptions& options) {
    model_ = model;
    name_->setString(aliasOf(model));
    // A hidden name fades in over kNameFade seconds; a visible one only changes its text.
    if (!name_->isVisible()) {
        name_->setOpacity(0);
        name_->setVisible(true);
        name_->runAction(dk::FadeIn::create(kNameFade));
    }

    dk::Node* fresh = makeAvatar(model);
    // When no avatar can be built, the model and name have still changed but the old avatar stays.
    if (fresh == nullptr) return;
    dk::Node* old = avatar_;
    // The new avatar takes the old one's place but stays hidden until the old one has turned to 90
    // degrees.
    fresh->setPosition(old->getPosition());
    fresh->setVisible(false);
    addChild(fresh);
    avatar_ = fresh;

    // Each half of the flip takes half the duration: 1 second gives 0.5 s out and 0.5 s in.
    const float half = options.duration / 2.0f;
    const bool bounce = options.bounce;
    // The old avatar's actions hold it, and the reveal holds the new one, whatever happens to the
    // panel meanwhile.
    auto* reveal = dk::CallFunc::create([fresh = dk::RefPtr<dk::Node>(fresh), half, bounce] {
        // Starting at -90 degrees puts the new avatar edge-on, so turning to 0 continues the
        // motion where the old one stopped at 90.
        fresh->setRotation3D(dk::Vec3(0.0f, -90.0f, 0.0f));
        fresh->setVisible(true);
        dk::ActionInterval* turn = dk::RotateTo::create(half, dk::Vec3(0.0f, 0.0f, 0.0f));
        fresh->runAction(bounce ? static_cast<dk::ActionInterval*>(dk::EaseBounceOut::create(turn)) : turn);
    });
    const std::function<void()> completion = options.completion;
    auto* done = dk::CallFunc::create([completion] {
        if (completion) completion();
    });
    // Order: the old avatar turns out, the new one starts turning in, the completion runs, and the
    // old one is removed with cleanup. reveal only starts the turn, so the completion fires at the
    // halfway point, not when the new avatar settles.
    old->runAction(dk::Sequence::create(dk::RotateTo::create(half, dk::Vec3(0.0f, 90.0f, 0.0f)), reveal, done,
                                        dk::RemoveSelf::create(true), nullptr));
}
