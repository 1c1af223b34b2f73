/*
 * Builds the loading screen once in init, sizing every piece from the director's visible area, and
 * animates it in updateUI. The bar is drawn at full size and then scaled along x from 0 around its
 * left corner, so progress acts purely as a scale factor. The frame, the labels and the logo are
 * placed around the bar from the same bar size and margin. updateUI cancels any running animation
 * before starting a new one, so the completion callback fires only for the latest progress.
 */
#include "game/app/XJLoaderScene.h"

#include <cmath>
#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/MoveActions.h"
#include "engine/scene/actions/ScaleActions.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/easing/EaseActions.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUILabel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

XJLoaderScene* XJLoaderScene::create() {
    auto scene = dk::RefPtr<XJLoaderScene>::adopt(new (std::nothrow) XJLoaderScene());
    // Returns null both when allocation fails and when init fails.
    if (!scene || !scene->init()) return nullptr;
    XJLoaderScene* made = scene.release();
    made->autorelease();
    return made;
}

bool XJLoaderScene::init() {
    if (!dk::Scene::init()) return false;
    dk::Director* director = dk::Director::getInstance();
    const dk::Size visible = director->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    XJUtilities::coverVisibleArea(this);

    const float barW = 0.8f * w;
    const float barH = 0.075f * h;
    // The bar spans 80% of the width from x = 10% and is centred vertically, 0.0375h being half
    // its height: on a 1920 x 960 view it is 1536 x 72 at (192, 444).
    const dk::Vec2 barPosition(0.1f * w, 0.5f * h - 0.0375f * h);
    bar_ = dk::DrawNode::create(2.0f);
    bar_->drawSolidRect(dk::Vec2(0.0f, 0.0f), dk::Vec2(barW, barH), dk::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    bar_->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    bar_->setContentSize(dk::Size(barW, barH));
    bar_->setPosition(barPosition);
    // Scaled to 0 on x around its left anchor, the full-width rectangle starts empty and grows
    // rightwards as updateUI scales it.
    bar_->setScaleX(0.0f);
    addChild(bar_);

    // The frame is the bar plus one margin each way, shifted down and left by half a margin so the
    // bar sits centred in it: with barH 72 the margin is 14.4, and the frame starts at (184.8,
    // 436.8).
    const float margin = 0.2f * barH;
    const dk::Vec2 corners[] = {
        {0.0f, barH + margin}, {0.0f, 0.0f}, {barW + margin, 0.0f}, {barW + margin, barH + margin}};
    auto* frame = dk::DrawNode::create(2.0f);
    frame->drawPolygon(corners, 4, dk::Color4F(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, dk::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
    frame->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    frame->setPosition(barPosition - dk::Vec2(margin / 2.0f, margin / 2.0f));
    addChild(frame);
    frame_ = frame;

    const dk::Vec2 framePosition = frame->getPosition();
    textLabel_ = GUILabel::create(XJUtilities::localize(XJTextKeys::loading_game, true), GUILabel::Options(),
                                  GUIUtilities::FONT_SIZE_165);
    if (textLabel_) {
        textLabel_->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
        textLabel_->setPosition(dk::Vec2(framePosition.x, framePosition.y - margin / 2.0f));
        addChild(textLabel_);
    }
    percentLabel_ = GUILabel::create("0%", GUILabel::Options(), GUIUtilities::FONT_SIZE_165);
    if (percentLabel_) {
        percentLabel_->setAnchorPoint(dk::Vec2(1.0f, 1.0f));
        // framePosition.x + barW + margin is the frame's right edge, so the percentage hangs
        // right-aligned under it while the text hangs left-aligned under the left edge.
        percentLabel_->setPosition(dk::Vec2(framePosition.x + barW + margin, framePosition.y - margin / 2.0f));
        addChild(percentLabel_);
    }
    if (!textLabel_ || !percentLabel_) dk::log("loader: the loading texts have no font");

    logo_ = dk::Sprite::create("varko.png");
    if (logo_) {
        logo_->setAnchorPoint(dk::Vec2(0.5f, 0.0f));
        // Bottom-centred on the bar's left end, half a margin above the frame's top edge, so the
        // logo starts where the fill starts.
        logo_->setPosition(barPosition + dk::Vec2(0.0f, barH + margin));
        addChild(logo_);
    } else {
        dk::log("loader: no logo picture varko.png");
    }
    // Missing labels or a missing logo do not fail init; updateUI checks them for null.
    return true;
}

void XJLoaderScene::updateUI(float progress) {
    // The floor keeps 100% for a finished load only: 0.999 shows 99%.
    if (percentLabel_) percentLabel_->setString(std::to_string(static_cast<int>(std::floor(progress * 100.0f))) + "%");
    // Stopping the running actions also drops the previous update's CallFunc, so in a burst only
    // the last animation calls onUpdateFinished.
    bar_->stopAllActions();
    if (logo_) logo_->stopAllActions();

    auto* grow = dk::ScaleTo::create(kUpdateDuration, progress, 1.0f);
    auto* done = dk::CallFunc::create([this] {
        if (onUpdateFinished) onUpdateFinished();
    });
    // The easing wraps the whole sequence, so the callback fires when the eased scale ends.
    bar_->runAction(dk::EaseOut::create(dk::Sequence::create(grow, done, nullptr), 3.0f));
    if (logo_) {
        // The content size stays unscaled, so this is where the fill ends: a bar at x 192 with
        // width 1536 and progress 0.5 gives 960; y stays where it is.
        const dk::Vec2 target(bar_->getPositionX() + bar_->getContentSize().width * progress, logo_->getPositionY());
        logo_->runAction(dk::EaseOut::create(dk::MoveTo::create(kUpdateDuration, target), 3.0f));
    }
}
