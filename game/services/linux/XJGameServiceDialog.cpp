/*
 * Builds a modal dialog that lists heading, score, achievement and note rows under a localised
 * title. create allocates the dialog and runs initWithRows, which puts a title band at the top of
 * the base class's box. It then fills a vertical ListView below the band with one Layout per row
 * from makeRow, striped by each row's place in its section. The owner's onClosed callback is taken
 * out and run by tellClosed, which both close and the destructor reach, so it fires at most once
 * however the dialog ends.
 */
#include "game/services/linux/XJGameServiceDialog.h"

#include <new>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

namespace {

using Row = XJGameServiceDialog::Row;

const dk::Color3B kTextColour(45, 45, 52);
const dk::Color3B kLocalColour(0, 140, 86);
const dk::Color3B kHeadingText(255, 255, 255);
const dk::Color3B kHeadingBand(38, 70, 120);
const dk::Color3B kStripe(204, 204, 210);
const dk::Color3B kLocalStripe(196, 236, 214);
const dk::Color4F kDoneColour(0.0f, 0.62f, 0.38f, 1.0f);
const dk::Color4F kPendingColour(0.62f, 0.62f, 0.66f, 1.0f);
const dk::Color4F kBoxColour(221.0f / 255.0f, 221.0f / 255.0f, 221.0f / 255.0f, 1.0f);
const dk::Color4F kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// One GUI unit is 4 % of the visible height, and row and title heights are multiples of it. On a
// 720-pixel-high view a unit is 28.8, so a row of 1.7 units is about 49 pixels.
float guiUnit() { return 0.04f * VisibleRect::getRect().size.height; }

GUILabel* addLabel(dk::Node* row, const std::string& text, const dk::Color3B& colour, float fontSize,
                   const dk::Rect& place, dk::TextHAlignment alignment) {
    GUILabel::Options options;
    options.dimensions = place.size;
    options.hAlign = alignment;
    options.vAlign = dk::TextVAlignment::CENTER;
    options.color = colour;
    options.shadow = false;
    GUILabel* label = GUILabel::create(text, options, fontSize);
    if (!label) return nullptr;
    // A bottom-left anchor makes place.origin the label's lower-left corner inside its parent, so
    // the rectangles in makeRow are boxes local to the row.
    label->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    label->setPosition(place.origin);
    row->addChild(label);
    return label;
}

// A filled green disc with a white tick when reached, a grey ring otherwise.
dk::DrawNode* doneMark(bool done, float radius) {
    dk::DrawNode* mark = dk::DrawNode::create();
    if (!mark) return nullptr;
    // The outer disc is drawn first, in green or grey, and later strokes lie on top of it.
    mark->drawSolidCircle(dk::Vec2::ZERO, radius, 0.0f, 32, 1.0f, 1.0f, done ? kDoneColour : kPendingColour);
    if (done) {
        const float w = 0.09f * radius;
        // Two white strokes form the tick: a short one down and to the right from left of centre,
        // then a longer one up to the upper right. Each has a width argument of 9 % of the radius.
        mark->drawSegment(dk::Vec2(-0.45f * radius, 0.0f), dk::Vec2(-0.12f * radius, -0.35f * radius), w, kWhite);
        mark->drawSegment(dk::Vec2(-0.12f * radius, -0.35f * radius), dk::Vec2(0.5f * radius, 0.4f * radius), w,
                          kWhite);
    } else {
        // A light disc of 78 % of the radius over the grey one leaves only a grey ring 22 % of the
        // radius wide.
        mark->drawSolidCircle(dk::Vec2::ZERO, 0.78f * radius, 0.0f, 32, 1.0f, 1.0f, kBoxColour);
    }
    return mark;
}

dk::ui::Layout* makeRow(const Row& row, const dk::Size& size, bool striped) {
    dk::ui::Layout* item = dk::ui::Layout::create();
    if (!item) return nullptr;
    item->setContentSize(size);
    item->setTouchEnabled(false);
    // Text is 42 % of the row height and each side pad is 2 % of the row width; inner is the width
    // left between the two pads.
    const float font = 0.42f * size.height;
    const float pad = 0.02f * size.width;
    const dk::Size inner(size.width - 2.0f * pad, size.height);
    switch (row.kind) {
        case Row::Kind::heading:
            item->setBackGroundColorType(dk::ui::Layout::BackGroundColorType::SOLID);
            item->setBackGroundColor(kHeadingBand);
            addLabel(item, row.name, kHeadingText, font, dk::Rect(pad, 0.0f, inner.width, inner.height),
                     dk::TextHAlignment::LEFT);
            break;
        case Row::Kind::score: {
            // The local player's score always gets a solid band. Its green tint replaces the grey
            // stripe and also appears on a row that would not be striped.
            if (striped || row.highlighted) {
                item->setBackGroundColorType(dk::ui::Layout::BackGroundColorType::SOLID);
                item->setBackGroundColor(row.highlighted ? kLocalStripe : kStripe);
            }
            const dk::Color3B& colour = row.highlighted ? kLocalColour : kTextColour;
            // Score columns across inner: rank in the first 10 %, name from 12 % over 60 %, and
            // value from 72 % over the last 28 %. The value is right-aligned, so it ends at the
            // right pad.
            addLabel(item, row.rank, colour, font, dk::Rect(pad, 0.0f, 0.1f * inner.width, inner.height),
                     dk::TextHAlignment::LEFT);
            addLabel(item, row.name, colour, font,
                     dk::Rect(pad + 0.12f * inner.width, 0.0f, 0.6f * inner.width, inner.height),
                     dk::TextHAlignment::LEFT);
            addLabel(item, row.value, colour, font,
                     dk::Rect(pad + 0.72f * inner.width, 0.0f, 0.28f * inner.width, inner.height),
                     dk::TextHAlignment::RIGHT);
            break;
        }
        case Row::Kind::achievement: {
            if (striped) {
                item->setBackGroundColorType(dk::ui::Layout::BackGroundColorType::SOLID);
                item->setBackGroundColor(kStripe);
            }
            // The title's width leaves 1.2 row heights free at the right for the mark, and
            // unreached titles are greyed.
            addLabel(item, row.name, row.done ? kTextColour : dk::Color3B(110, 110, 118), font,
                     dk::Rect(pad, 0.0f, inner.width - 1.2f * size.height, inner.height), dk::TextHAlignment::LEFT);
            if (dk::DrawNode* mark = doneMark(row.done, 0.32f * size.height)) {
                // The mark is drawn about its own centre, which sits half-way up the row and 0.4
                // row heights in from the right pad. With a radius of 0.32 row heights, that
                // leaves a gap of 0.08 row heights to the pad.
                mark->setPosition(size.width - pad - 0.4f * size.height, size.height / 2.0f);
                item->addChild(mark);
            }
            break;
        }
        case Row::Kind::note:
            // Notes get no band or stripe and are centred in grey.
            addLabel(item, row.name, dk::Color3B(110, 110, 118), font, dk::Rect(pad, 0.0f, inner.width, inner.height),
                     dk::TextHAlignment::CENTER);
            break;
    }
    return item;
}

}  // namespace

XJGameServiceDialog* XJGameServiceDialog::create(const std::string& titleKey, const std::vector<Row>& rows) {
    // The RefPtr holds the new dialog while it is initialised, so after a failed init the dialog
    // is let go when the RefPtr goes out of scope. On success its reference is released and handed
    // to autorelease, so the caller gets an autoreleased dialog.
    auto dialog = dk::RefPtr<XJGameServiceDialog>::adopt(new (std::nothrow) XJGameServiceDialog());
    if (!dialog || !dialog->initWithRows(titleKey, rows)) return nullptr;
    XJGameServiceDialog* made = dialog.release();
    made->autorelease();
    return made;
}

XJGameServiceDialog::~XJGameServiceDialog() {
    // Freed with its scene while open: the owner still hears that the screen went away.
    tellClosed();
}

bool XJGameServiceDialog::initWithRows(const std::string& titleKey, const std::vector<Row>& rows) {
    // box_ is set by the base class's init; without it there is nowhere to put the title or the
    // list.
    if (!initWithCloseIcon(true) || !box_) return false;
    const dk::Size box = box_->getContentSize();
    const float unit = guiUnit();
    const float margin = 0.04f * box.width;

    title_ = XJUtilities::localize(titleKey, true);
    const float titleHeight = kTitleHeight * unit;
    dk::Node* header = dk::Node::create();
    if (!header) return false;
    header->setContentSize(dk::Size(box.width, titleHeight));
    // The header spans the full box width along the top edge. The title inside it is centred
    // between side margins of 4 % of the box width, with a font of 55 % of the band's height.
    header->setPosition(0.0f, box.height - titleHeight);
    addLabel(header, title_, kTextColour, 0.55f * titleHeight,
             dk::Rect(margin, 0.0f, box.width - 2.0f * margin, titleHeight), dk::TextHAlignment::CENTER);
    box_->addChild(header);

    list_ = dk::ui::ListView::create();
    if (!list_) return false;
    // The list fills the box below the title down to one GUI unit above the bottom, inset by the
    // same side margins.
    const dk::Size listSize(box.width - 2.0f * margin, box.height - titleHeight - unit);
    list_->setDirection(dk::ui::ScrollView::Direction::VERTICAL);
    list_->setBounce(true);
    list_->setScrollBarsEnabled(true);
    list_->setContentSize(listSize);
    list_->setPosition(dk::Vec2(margin, unit));
    list_->setGravity(dk::ui::ListView::Gravity::CENTER_HORIZONTAL);
    list_->setItemSpacing(0.0f);
    const dk::Size rowSize(listSize.width, kRowHeight * unit);
    // Every second row of a section is striped, counted from its heading.
    int inSection = 0;
    for (const Row& row : rows) {
        // A heading resets the count, so the first row after it is 1 and unstriped and the second
        // is 2 and striped. Rows before any heading count from 0 the same way. A heading is itself
        // passed true, but makeRow does not stripe headings.
        inSection = row.kind == Row::Kind::heading ? 0 : inSection + 1;
        dk::ui::Layout* item = makeRow(row, rowSize, inSection % 2 == 0);
        // One row that cannot be built fails the whole dialog, so create returns null rather than
        // a partial list.
        if (!item) {
            dk::log("XJGameServiceDialog: a row could not be built");
            return false;
        }
        list_->appendItem(item);
    }
    // Laying the list out before jumping makes it open at the first row.
    list_->doLayout();
    list_->jumpToTop();
    box_->addChild(list_);
    return true;
}

void XJGameServiceDialog::close(bool animated, int result) {
    // A second close while the first is under way does nothing, so the owner is not told twice
    // through this path.
    if (isClosing()) return;
    // Kept alive: the owner's notice may let go of the scene, and the base class may free us.
    dk::RefPtr<XJGameServiceDialog> self(this);
    // The base class closes first and the owner is told afterwards, while self still holds the
    // dialog.
    XJNodeDialog::close(animated, result);
    tellClosed();
}

void XJGameServiceDialog::tellClosed() {
    if (!onClosed) return;
    // The callback is moved out and the member cleared before it runs. A call back into close or
    // the destructor from inside the callback then finds nothing, so the owner hears only once.
    const std::function<void()> closed = std::move(onClosed);
    onClosed = nullptr;
    closed();
}
