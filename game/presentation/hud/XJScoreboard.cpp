/*
 * Builds one player's scoreboard from named sprite frames. The board picture holds the avatar
 * frame in front of it, the name plate behind it and the score label on top, and the name label
 * sits on the plate. Any picture may be missing: its absence is logged and the remaining pieces
 * are still placed. The local board is anchored by its top left corner at 12% of the screen width.
 * The other board mirrors its pictures and is anchored by its top right corner at 88%. setScore
 * only rewrites the label made here, so initWithPlayer must run first.
 */
#include "game/presentation/hud/XJScoreboard.h"

#include <new>
#include <string>

#include "engine/core/base/Log.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/text/Label.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr float kScoreFontSize = 28.0f;
constexpr float kNameFontSize = 18.0f;
constexpr float kTopMargin = 20.0f;
// The board's size when its picture is missing, so the texts still find their places.
const dk::Size kBoardFallback(220.0f, 62.0f);

// Null, after naming the frame in the log, when the frame is not in the cache, so every caller
// checks the result.
dk::Sprite* frameSprite(const char* frame) {
    dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) dk::log("XJScoreboard: sprite frame \"%s\" is not loaded", frame);
    return sprite;
}

}  // namespace

// The node is allocated without exceptions, then init runs, then autorelease hands ownership to
// whatever adds it; a failed init deletes the node and yields null.
XJScoreboard* XJScoreboard::create() {
    auto* board = new (std::nothrow) XJScoreboard();
    if (!board) return nullptr;
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

XJScoreboard::~XJScoreboard() = default;

void XJScoreboard::initWithPlayer(const std::string& name, dk::Sprite* avatar, bool local) {
    local_ = local;
    board_ = frameSprite("score.png");
    if (!board_) {
        board_ = dk::Sprite::create();
        // Without even an empty sprite nothing is built and every member stays null.
        if (!board_) return;
        board_->setContentSize(kBoardFallback);
    }
    addChild(board_);
    avatarFrame_ = frameSprite("player_avatar.png");
    // Z-order 1 puts the avatar frame in front of the board; -1 puts the plate behind it.
    if (avatarFrame_) board_->addChild(avatarFrame_, 1);
    namePlate_ = frameSprite("player_name.png");
    if (namePlate_) board_->addChild(namePlate_, -1);

    scoreLabel_ = dk::Label::createWithFontFile("0", XJUtilities::getFontFile(), kScoreFontSize);
    if (scoreLabel_) {
        scoreLabel_->setTextColor(dk::Color4B::WHITE);
        board_->addChild(scoreLabel_, 2);
    }
    GUILabel::Options options;
    if (namePlate_) {
        const dk::Size plate = namePlate_->getContentSize();
        // The name is boxed to 75% by 80% of the plate. Without a plate the label keeps the
        // default dimensions and is never added to the tree.
        options.dimensions = dk::Size(plate.width * 0.75f, plate.height * 0.8f);
    }
    options.hAlign = local ? dk::TextHAlignment::LEFT : dk::TextHAlignment::RIGHT;
    options.shadow = false;
    nameLabel_ = GUILabel::create(name, options, kNameFontSize);
    if (nameLabel_ && namePlate_) namePlate_->addChild(nameLabel_, 2);

    const dk::Size visible = VisibleRect::getRect().size;
    // Horizontal places below are fractions of this width. With the 220-wide fallback, the local
    // score starts at 55 and the remote score ends at 165.
    const float w = board_->getContentSize().width;
    if (local) {
        board_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        board_->setPosition(0.12f * visible.width, visible.height - kTopMargin);
        if (avatarFrame_) avatarFrame_->setPosition(0.0f, 20.0f);
        if (namePlate_) {
            namePlate_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
            namePlate_->setPosition(5.0f, 13.0f);
        }
        if (scoreLabel_) {
            scoreLabel_->setAlignment(dk::TextHAlignment::LEFT, dk::TextVAlignment::CENTER);
            scoreLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
            scoreLabel_->setPosition(0.25f * w, 30.0f);
        }
        if (nameLabel_) {
            nameLabel_->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
            nameLabel_->setPosition(0.15f * w, 18.0f);
        }
    } else {
        // The pictures are mirrored; the texts keep reading left to right at mirrored places.
        board_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
        board_->setPosition(0.88f * visible.width, visible.height - kTopMargin);
        board_->setFlippedX(true);
        if (avatarFrame_) avatarFrame_->setPosition(w, 20.0f);
        if (namePlate_) {
            namePlate_->setFlippedX(true);
            namePlate_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
            namePlate_->setPosition(w, 13.0f);
        }
        if (scoreLabel_) {
            scoreLabel_->setAlignment(dk::TextHAlignment::RIGHT, dk::TextVAlignment::CENTER);
            scoreLabel_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
            scoreLabel_->setPosition(0.75f * w, 30.0f);
        }
        if (nameLabel_) {
            nameLabel_->setAnchorPoint(dk::Vec2(1.0f, 0.5f));
            nameLabel_->setPosition(0.6f * w, 18.0f);
        }
    }
    // Runs only when the frame exists, after it has its final position.
    if (avatarFrame_) GUIUtilities::addRoundAvatar(avatar, avatarFrame_, 1.0f);
}

void XJScoreboard::setScore(int score) {
    // A score set before initWithPlayer, or when the font failed to load, is dropped without
    // notice.
    if (scoreLabel_) scoreLabel_->setString(std::to_string(score));
}
