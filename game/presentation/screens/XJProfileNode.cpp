/*
 * Builds a player's profile panel, either full-screen behind a translucent black veil or inside a
 * dialog with dark, unshadowed text. On the left are the round avatar, at most 30% of the panel's
 * height, and the alias below it. On the right is one column of section titles and stat rows for
 * the online, offline and machine statistics. The column is stacked bottom-up into a single node
 * and wrapped in a vertical ScrollView when it is taller than the panel minus its margins.
 * showDialog sizes a panel to a new dialog's box and hands it over as the dialog's content.
 */
#include "game/presentation/screens/XJProfileNode.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "game/gui/GUILabel.h"
#include "game/gui/dialogs/XJNodeDialog.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

namespace {

constexpr char kHolderFrame[] = "pVSpBkg.png";
constexpr char kDefaultAvatarFrame[] = "avatar.png";
constexpr float kAvatarFactor = 1.6f;
// The picture takes at most this share of the panel's height.
constexpr float kAvatarHeightShare = 0.3f;
constexpr float kSectionTitleBoxHeight = 30.0f;
const dk::Color3B kDarkTitle(0, 0, 0);
const dk::Color3B kDarkRow(56, 56, 56);

// Outside a dialog the GUILabel::Options defaults are kept unchanged.
GUILabel::Options textStyle(bool inDialog, const dk::Color3B& dark) {
    GUILabel::Options style;
    if (inDialog) {
        style.color = dark;
        style.shadow = false;
    }
    return style;
}

}  // namespace

void XJProfileNode::showDialog(const std::shared_ptr<XJPlayerModel>& player, const GameState::GameStats& stats) {
    XJNodeDialog* dialog = XJNodeDialog::create();
    // Any failure from here on returns without showing anything.
    if (!dialog || !dialog->initWithCloseIcon(true) || !dialog->getBox()) return;
    // adopt takes over the reference that new gives, so a panel whose init fails is released when
    // `panel` goes out of scope.
    auto panel = dk::RefPtr<XJProfileNode>::adopt(new (std::nothrow) XJProfileNode(true));
    if (!panel || !panel->initWithSize(dialog->getBox()->getContentSize(), player, stats)) return;
    dialog->setContentNode(panel.get());
    dialog->show(true, nullptr);
}

XJProfileNode::~XJProfileNode() = default;

bool XJProfileNode::initWithSize(const dk::Size& size, const std::shared_ptr<XJPlayerModel>& player,
                                 const GameState::GameStats& stats) {
    if (!dk::Node::init()) return false;
    const float w = size.width;
    const float h = size.height;
    // A is the margin at the panel's edges and also the gap between the picture and the column.
    const float A = GUIUtilities::FONT_SIZE_SCREEN;
    setContentSize(size);
    if (!inDialog_) {
        if (dk::LayerColor* veil = dk::LayerColor::create(dk::Color4B(0, 0, 0, 100), w, h)) addChild(veil);
    }

    // The round picture at the top left.
    dk::Size avatarShown(0.0f, 0.0f);
    if (dk::Sprite* holder = dk::Sprite::createWithSpriteFrameName(kHolderFrame)) {
        dk::Sprite* picture =
            player ? GUIUtilities::copySprite(dynamic_cast<dk::Sprite*>(player->getAvatar())) : nullptr;
        // Without a picture of his own the player gets the game's default face.
        if (!picture) picture = dk::Sprite::createWithSpriteFrameName(kDefaultAvatarFrame);
        avatar_ = GUIUtilities::addRoundAvatar(picture, holder, kAvatarFactor);
        const float own = avatar_->getContentSize().height;
        // For example, with h = 400 and a picture 200 high, the scale is 0.3 × 400 / 200 = 0.6, so
        // the picture is shown 120 high. A picture is never enlarged beyond 1, and a zero-height
        // one keeps scale 1.
        avatar_->setScale(own > 0.0f ? std::min(kAvatarHeightShare * h / own, 1.0f) : 1.0f);
        avatar_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        avatar_->setPosition(A, h - A);
        addChild(avatar_);
        // The scaled size, which places both the name and the column. It stays zero when the
        // holder frame is missing, and the column then starts at 2A.
        avatarShown = dk::Size(avatar_->getContentSize().width * avatar_->getScaleX(),
                               avatar_->getContentSize().height * avatar_->getScaleY());
    }

    // The name under it, no wider than the picture.
    GUILabel::Options nameStyle = textStyle(inDialog_, kDarkTitle);
    // Caps only the width, to the picture's shown width.
    nameStyle.maxSize = dk::Size(avatarShown.width, 0.0f);
    nameLabel_ = GUILabel::create(player ? player->alias : std::string(), nameStyle, GUIUtilities::FONT_SIZE_250);
    if (nameLabel_) {
        nameLabel_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
        const float bottom = h - A - avatarShown.height;
        // Centred under the picture, a fifth of its own height below the picture's bottom.
        nameLabel_->setPosition(A + avatarShown.width / 2.0f, bottom - 0.2f * nameLabel_->getContentSize().height);
        addChild(nameLabel_);
    }

    // The column of statistics right of the picture.
    const float x0 = A + (A + avatarShown.width);
    const float B = w - A - x0;
    const float b = 0.85f * B;
    std::vector<dk::Node*> rows;
    // Each section adds its title, then its rows. Nodes that fail to build are skipped without
    // notice, so rowCount_ counts only the titles and rows actually made.
    auto addSection = [&rows, this, b](const char* titleKey, const GameState::ProfileRows& section) {
        if (dk::Node* title = makeSectionTitle(XJUtilities::localize(titleKey, true), inDialog_, b)) {
            rows.push_back(title);
        }
        for (const auto& row : section) {
            if (dk::Node* node = makeStatRow(row, inDialog_, b)) rows.push_back(node);
        }
    };
    addSection(XJTextKeys::profile_online_stats, stats.getOnlineProfileRows());
    addSection(XJTextKeys::profile_offline_stats, stats.getOfflineProfileRows());
    addSection(XJTextKeys::profile_machine_stats, stats.getMachineProfileRows());
    rowCount_ = int(rows.size());

    dk::Node* stack = dk::Node::create();
    if (!stack) return false;
    float total = 0.0f;
    // Walking backwards puts the last row at y = 0 and each earlier one above it, so the first
    // title ends at the top and `total` ends as the stack's height.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        (*it)->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
        (*it)->setPosition(0.0f, total);
        total += (*it)->getContentSize().height;
        stack->addChild(*it);
    }
    stack->setContentSize(dk::Size(b, total));
    stack_ = stack;
    column_ = stack;

    // When the stack is taller than the panel minus its top and bottom margins, a view of height h
    // − A shows it scrolled to its top. stack_ keeps the stack, while column_ holds whichever node
    // is added to the panel.
    if (total > h - 2.0f * A) {
        dk::ui::ScrollView* view = dk::ui::ScrollView::create();
        if (!view) return false;
        view->setInnerSize(stack->getContentSize());
        view->setContentSize(dk::Size(b, h - A));
        view->addChild(stack);
        view->setBounce(true);
        view->setSwallowTouches(true);
        view->setDirection(dk::ui::ScrollView::Direction::VERTICAL);
        view->jumpToTop();
        column_ = view;
    }
    // Anchored at its top centre, so the column's top lines up with the picture's top at h − A.
    column_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
    column_->setPosition(x0 + B / 2.0f, h - A);
    addChild(column_);
    return true;
}

dk::Node* XJProfileNode::makeSectionTitle(const std::string& text, bool inDialog, float width) {
    GUILabel::Options style = textStyle(inDialog, kDarkTitle);
    // Titles are right-aligned in a box 75% of the row wide, so their right edge at 0.75 × width
    // lines up with the colons of the stat names.
    style.dimensions = dk::Size(0.75f * width, kSectionTitleBoxHeight);
    style.hAlign = dk::TextHAlignment::RIGHT;
    GUILabel* label = GUILabel::create(text, style, GUIUtilities::FONT_SIZE_180 + 4.0f);
    dk::Node* row = dk::Node::create();
    if (!label || !row) return nullptr;
    label->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
    label->setPosition(0.75f * width, 0.0f);
    // Twice the label's height, leaving a blank band above each title.
    row->setContentSize(dk::Size(width, 2.0f * label->getContentSize().height));
    row->addChild(label);
    return row;
}

dk::Node* XJProfileNode::makeStatRow(const std::pair<std::string, std::string>& row, bool inDialog, float width) {
    GUILabel::Options nameStyle = textStyle(inDialog, kDarkRow);
    // Names end at 0.75 × width and values start at 0.76 × width, leaving a gap of one hundredth
    // of the row between them.
    nameStyle.maxSize = dk::Size(0.63f * width, 0.0f);
    GUILabel::Options valueStyle = textStyle(inDialog, kDarkRow);
    valueStyle.maxSize = dk::Size(0.45f * width, 0.0f);
    GUILabel* name = GUILabel::create(row.first + ":", nameStyle, GUIUtilities::FONT_SIZE_170);
    GUILabel* value = GUILabel::create(row.second, valueStyle, GUIUtilities::FONT_SIZE_170);
    dk::Node* node = dk::Node::create();
    if (!name || !value || !node) return nullptr;
    name->setAnchorPoint(dk::Vec2(1.0f, 0.0f));
    name->setPosition(0.75f * width, 0.0f);
    value->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    value->setPosition(0.76f * width, 0.0f);
    // The row's height comes from the name label alone: 1.5 times its height.
    node->setContentSize(dk::Size(width, 1.5f * name->getContentSize().height));
    node->addChild(name);
    node->addChild(value);
    return node;
}
