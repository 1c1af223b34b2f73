/*
 * init builds a translucent backing box, the header strip along the top and a framed matrix below
 * it. Four covered statistic boxes go into the matrix, laid out from a table of key, value, frame,
 * format, size and top-left corner. The boxes are children of the matrix, so their corners are in
 * matrix coordinates. startAnim staggers the boxes' uncovering and starts the header's trophy
 * drop.
 */
#include "game/presentation/screens/XJResultPanel.h"

#include <new>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/screens/XJRPHeader.h"
#include "game/presentation/screens/XJRPInfoBox.h"

XJResultPanel* XJResultPanel::create(const std::shared_ptr<XJPlayer>& player, const dk::Size& size) {
    auto panel = dk::RefPtr<XJResultPanel>::adopt(new (std::nothrow) XJResultPanel());
    if (!panel || !panel->init(player, size)) return nullptr;
    XJResultPanel* made = panel.release();
    made->autorelease();
    return made;
}

bool XJResultPanel::init(const std::shared_ptr<XJPlayer>& player, const dk::Size& size) {
    if (!dk::Node::init() || !player) return false;
    const float w = size.width;
    const float h = size.height;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    setContentSize(size);

    XJRPInfoBox::Options backOptions;
    backOptions.size = size;
    backOptions.background = dk::Color4B(16, 25, 33, 128);
    // The backing fills the whole panel and is never covered.
    backOptions.covered = false;
    XJRPInfoBox* back = XJRPInfoBox::create(backOptions);
    if (back == nullptr) return false;
    addChild(back, 0);

    // For example h = 800 and unit = 40 give a 160-tall header.
    const float headerHeight = 0.25f * h - unit;
    header_ = XJRPHeader::create(player, dk::Size(w - unit, headerHeight));
    if (header_ == nullptr) return false;
    header_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
    header_->setPosition(dk::Vec2(w / 2.0f, h));
    addChild(header_, 2);

    XJRPInfoBox::Options matrixOptions;
    // The matrix fills what remains, with half a unit of space above it and below it.
    matrixOptions.size = dk::Size(w - unit, h - headerHeight - unit);
    matrixOptions.frame = "rsl_matrix.png";
    matrixOptions.background = dk::Color4B(0, 0, 0, 100);
    matrixOptions.covered = false;
    matrix_ = XJRPInfoBox::create(matrixOptions);
    if (matrix_ == nullptr) return false;
    matrix_->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
    matrix_->setPosition(dk::Vec2(w / 2.0f, h - headerHeight - unit / 2.0f));
    addChild(matrix_, 1);

    const float mw = matrixOptions.size.width;
    const float mh = matrixOptions.size.height;
    const std::shared_ptr<XJScoreModel> score = player->getScoreModel();
    // The score spans the full width at 40% of the height. The two shot boxes are stacked on the
    // left, and accuracy stands beside them on the right. For example mh = 600 and unit = 40 give
    // heights of 220, 145 each, and 312.
    const dk::Size scoreSize(mw - unit, 0.4f * mh - unit / 2.0f);
    const dk::Size shotsSize(mw / 2.0f - unit / 2.0f, 0.3f * mh - 0.75f * unit);
    const dk::Size accuracySize(mw / 2.0f - unit, 0.52f * mh);
    struct Box {
        const char* key;
        int value;
        const char* frame;
        int format;
        dk::Size size;
        dk::Vec2 topLeft;
    };
    // A player without a score model shows zeros in all four boxes.
    const Box boxes[] = {
        {XJTextKeys::Score, score ? score->getScore() : 0, "rsl_blue.png", 0, scoreSize,
         dk::Vec2(unit / 2.0f, mh - unit / 2.0f)},
        {XJTextKeys::Total_shots, score ? score->getTotalShots() : 0, "rsl_black.png", 3, shotsSize,
         dk::Vec2(unit / 2.0f, mh - scoreSize.height - unit)},
        {XJTextKeys::In_shots, score ? score->getInShots() : 0, "rsl_black.png", 3, shotsSize,
         dk::Vec2(unit / 2.0f, mh - scoreSize.height - shotsSize.height - 1.5f * unit)},
        {XJTextKeys::Accuracy, score ? score->getAccuracy() : 0, "rsl_black.png", 2, accuracySize,
         dk::Vec2(mw / 2.0f + unit / 2.0f, mh - scoreSize.height - unit)},
    };
    for (const Box& row : boxes) {
        XJRPInfoBox::Options options;
        options.size = row.size;
        options.title = XJUtilities::localize(row.key);
        options.value = row.value;
        options.frame = row.frame;
        options.format = row.format;
        options.covered = true;
        XJRPInfoBox* box = XJRPInfoBox::create(options);
        if (box == nullptr) return false;
        box->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        box->setPosition(row.topLeft);
        // The boxes are stored in table order: score, total shots, in shots, accuracy.
        matrix_->addChild(box);
        boxes_.push_back(box);
    }
    return true;
}

void XJResultPanel::startAnim() {
    // The boxes uncover at 0.2, 0.3, 0.4 and 0.5 seconds. The header's trophy keeps its own delay
    // from the same start.
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->startAnim(kFirstBoxDelay + kBoxStep * float(i));
    header_->startAnim();
}
