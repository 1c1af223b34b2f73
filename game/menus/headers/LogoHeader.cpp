/*
 * Builds the main menu's top bar and keeps it in step with the game state. Initialisation lays a
 * translucent black band over the whole size, then places the logo at the left margin and the
 * picture holder at the right margin, each scaled to a share of the bar height. The name label is
 * then placed just left of the picture. A game-state observer re-runs the name text and swaps in a
 * fresh picture holder on every notification, and the destructor removes that observer. Taps on
 * the name and on the picture both go through profileClicked to onProfileClick.
 */
#include "game/menus/headers/LogoHeader.h"

#include <algorithm>
#include <new>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/services/state/GameState.h"

namespace {

constexpr char kLogoFrame[] = "menu_logo.png";
constexpr char kAvatarFrame[] = "pVSpBkg.png";
constexpr float kLogoHeight = 0.6f;
constexpr float kAvatarHeight = 0.75f;

// A touch area stretched over the bar's full height.
dk::Size fullHeightMargin(const dk::Node* node, float barHeight) {
    // Width 0 and the rest of the bar's height, never negative: a bar 100 high and a label 40 high
    // at scale 1 give (0, 60).
    return dk::Size(0.0f, std::max(barHeight - node->getContentSize().height * node->getScaleY(), 0.0f));
}

}  // namespace

LogoHeader* LogoHeader::create(const dk::Size& size, float margin) {
    // Allocation failure gives null, and a failed init lets the RefPtr drop the object; on success
    // ownership moves from the RefPtr to the autorelease pool.
    auto header = dk::RefPtr<LogoHeader>::adopt(new (std::nothrow) LogoHeader());
    if (!header || !header->initWithSize(size, margin)) return nullptr;
    LogoHeader* made = header.release();
    made->autorelease();
    return made;
}

// The observer's lambda captures this, so it has to be removed before the header goes away.
LogoHeader::~LogoHeader() { GameState::getInstance()->removeObservers(this); }

dk::Node* LogoHeader::makeAvatarHolder() {
    dk::Sprite* holder = dk::Sprite::createWithSpriteFrameName(kAvatarFrame);
    if (!holder) return nullptr;
    // Whatever node addRoundAvatar returns is used as the holder.
    return GUIUtilities::addRoundAvatar(GameState::getInstance()->getAvatarSprite(), holder, 1.0f);
}

bool LogoHeader::initWithSize(const dk::Size& size, float margin) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    if (dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 150), size.width, size.height)) {
        addChild(band);
    }

    logo_ = dk::Sprite::createWithSpriteFrameName(kLogoFrame);
    if (logo_) {
        logo_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        const float height = logo_->getContentSize().height;
        // Guarded against a zero height; a bar 80 high and a 200-high frame give scale 0.24, so
        // the logo is 48 high.
        if (height > 0.0f) logo_->setScale(size.height * kLogoHeight / height);
        logo_->setPosition(margin, size.height * 0.5f);
        addChild(logo_);
    }

    avatarHolder_ = makeAvatarHolder();
    if (avatarHolder_) {
        avatarHolder_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
        const float height = avatarHolder_->getContentSize().height;
        if (height > 0.0f) avatarHolder_->setScale(size.height * kAvatarHeight / height);
        avatarHolder_->setPosition(size.width - margin, size.height * 0.5f);
        addChild(avatarHolder_);
    }

    GUILabel::Options style;
    // The label's height is limited to the bar's height.
    style.maxSize = dk::Size(0.0f, size.height);
    nameLabel_ = GUILabel::create(GameState::getInstance()->getPlayerName(), style, GUIUtilities::FONT_SIZE_165);
    if (nameLabel_) {
        nameLabel_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
        addChild(nameLabel_);
    }

    // The GameState argument is ignored, so any notification refreshes both the name and the
    // picture.
    GameState::getInstance()->addObserver(this, [this](GameState*) { onNameChanged(); });

    // The tap margins use the label's and holder's heights after scaling, so the callbacks are
    // added only after both are sized.
    if (nameLabel_) {
        GUIUtilities::addClickCallback(
            nameLabel_, [this] { profileClicked(); }, fullHeightMargin(nameLabel_, size.height));
    }
    if (avatarHolder_) {
        GUIUtilities::addClickCallback(
            avatarHolder_, [this] { profileClicked(); }, fullHeightMargin(avatarHolder_, size.height));
    }
    // Runs last, because the name's position depends on the picture's final position and scale.
    layoutName();
    return true;
}

void LogoHeader::profileClicked() {
    // Does nothing while onProfileClick is empty.
    if (auto click = onProfileClick) click();
}

void LogoHeader::layoutName() {
    if (!nameLabel_) return;
    const float y = getContentSize().height * 0.5f;
    if (!avatarHolder_) {
        nameLabel_->setPosition(getContentSize().width, y);
        return;
    }
    const float avatarWidth = avatarHolder_->getContentSize().width * avatarHolder_->getScaleX();
    // The holder is right-anchored, so its left edge is at x minus its width: at x 900 with a
    // scaled width of 50, the name's right edge lands at 840, 10 left of the picture.
    nameLabel_->setPosition(avatarHolder_->getPositionX() - 1.2f * avatarWidth, y);
}

void LogoHeader::onNameChanged() {
    if (nameLabel_) nameLabel_->setString(GameState::getInstance()->getPlayerName());
    // The fresh picture takes the old one's place, tap included.
    if (dk::Node* holder = makeAvatarHolder()) {
        if (avatarHolder_) {
            holder->setPosition(avatarHolder_->getPosition());
            holder->setAnchorPoint(avatarHolder_->getAnchorPoint());
            holder->setScaleX(avatarHolder_->getScaleX());
            holder->setScaleY(avatarHolder_->getScaleY());
            avatarHolder_->removeFromParent(true);
        }
        addChild(holder);
        avatarHolder_ = holder;
        GUIUtilities::addClickCallback(
            holder, [this] { profileClicked(); }, fullHeightMargin(holder, getContentSize().height));
    }
    layoutName();
}
