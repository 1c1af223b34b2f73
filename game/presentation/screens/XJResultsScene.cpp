/*
 * The end-of-match screen. setGame and setChallengeResult each rebuild the whole content through
 * updateLayout. updateLayout drops the old content tree and rebuilds the title band, then either
 * one panel per side or the challenge verdict depending on the mode, and finally the footer of
 * four buttons. The panels start animating once the enter transition ends. Every footer action
 * passes through beginAction. Play again and main menu close the footer so later taps do nothing,
 * while share and rate can be repeated until then.
 */
#include "game/presentation/screens/XJResultsScene.h"

#include <new>
#include <utility>

#include "engine/core/base/RefPtr.h"
#include "engine/core/files/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/gui/GUIButton.h"
#include "game/gui/GUILabel.h"
#include "game/match/control/XJGameController.h"
#include "game/match/control/XJPlayer.h"
#include "game/match/control/XJScoreModel.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/model/XJPlayerModel.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJNetworkUtils.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/presentation/screens/XJResultPanel.h"
#include "game/services/Analytics.h"
#include "game/services/XJRateController.h"

XJResultsScene* XJResultsScene::create() {
    auto scene = dk::RefPtr<XJResultsScene>::adopt(new (std::nothrow) XJResultsScene());
    if (!scene || !scene->init()) return nullptr;
    XJResultsScene* made = scene.release();
    made->autorelease();
    return made;
}

bool XJResultsScene::init() {
    if (!GUIScene::init()) return false;
    setAnalyticsScreen(kAnalyticsScreen);
    XJUtilities::coverVisibleArea(this);
    return true;
}

void XJResultsScene::setController(const std::shared_ptr<XJGameController>& controller) {
    // The controller is held weakly. The mode copied here is read again from it in each
    // updateLayout.
    controller_ = controller;
    if (controller) mode_ = controller->getMode();
}

void XJResultsScene::setGame(std::shared_ptr<XJGame> game) {
    game_ = std::move(game);
    updateLayout();
}

void XJResultsScene::setChallengeResult(bool met) {
    challengeMet_ = met;
    challenge_ = true;
    updateLayout();
}

void XJResultsScene::updateLayout() {
    // The old tree is removed and every cached pointer into it is cleared before anything is
    // rebuilt, so no pointer outlives its node.
    if (content_ != nullptr) content_->removeFromParent(true);
    panels_.clear();
    buttons_.clear();
    title_ = verdict_ = verdictCall_ = nullptr;
    if (std::shared_ptr<XJGameController> controller = controller_.lock()) mode_ = controller->getMode();

    const dk::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    content_ = dk::Node::create();
    content_->setContentSize(size);
    addChild(content_);

    if (dk::Sprite* background = dk::Sprite::create(kBackground)) GUIUtilities::addCoverSprite(background, content_);

    // The title band is two units tall across the top, with the title centred in it.
    if (dk::LayerColor* band = dk::LayerColor::create(dk::Color4B(0, 0, 0, 128), w, 2.0f * unit)) {
        band->setPosition(dk::Vec2(0.0f, h - 2.0f * unit));
        content_->addChild(band);
        GUILabel::Options options;
        title_ = GUILabel::create(XJUtilities::localize(XJTextKeys::player_stats, true), options,
                                  GUIUtilities::FONT_SIZE_165 + 5.0f);
        if (title_ != nullptr) {
            title_->setColor(dk::Color3B(255, 255, 255));
            title_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
            title_->setPosition(dk::Vec2(w / 2.0f, unit));
            band->addChild(title_);
        }
    }

    if (mode_ == XJMatchMode::challenge) {
        createChallengeResult();
    } else {
        createPanels();
    }
    // The footer takes the bottom 20% of the screen in every mode.
    createFooter(dk::Size(w, 0.2f * h));
}

void XJResultsScene::createPanels() {
    // Without a game no panels are made, and only the title and footer remain.
    if (!game_) return;
    const dk::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    // Panels are 45% of the width less two units. Their height is what lies below the title band
    // and above the footer, less one unit. For example h = 720 and unit = 30 give 720 − 60 − 144 −
    // 30 = 486.
    const dk::Size panelSize(0.45f * w - 2.0f * unit, h - 2.0f * unit - 0.2f * h - unit);
    for (const std::shared_ptr<XJPlayer>& player : game_->getPlayers()) {
        XJResultPanel* panel = XJResultPanel::create(player, panelSize);
        // A panel that fails to build is skipped, and the other side still shows.
        if (panel == nullptr) continue;
        const bool local = player->getModel() && player->getModel()->kind == XJPlayerKind::local;
        panel->setAnchorPoint(dk::Vec2(0.5f, 1.0f));
        content_->addChild(panel);
        const int side = local ? kLocalSide : kOtherSide;
        // A second player of the same side takes the place; both sides are shown at most once.
        if (auto found = panels_.find(side); found != panels_.end()) found->second->removeFromParent(true);
        panels_[side] = panel;
    }
    const float top = h - 2.5f * unit;
    // A lone panel is centred. Otherwise the local panel goes left and the other goes right, each
    // offset half a panel width plus half a unit from the centre, which leaves one unit between
    // them.
    if (panels_.size() == 1) {
        panels_.begin()->second->setPosition(dk::Vec2(w / 2.0f, top));
        return;
    }
    const float offset = panelSize.width / 2.0f + unit / 2.0f;
    for (const auto& [side, panel] : panels_) {
        panel->setPosition(dk::Vec2(side == kLocalSide ? w / 2.0f - offset : w / 2.0f + offset, top));
    }
}

void XJResultsScene::createChallengeResult() {
    const dk::Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    GUILabel::Options options;
    // The verdict is drawn at 10% of the screen width inside a box 90% wide and 75% tall, centred
    // on the screen.
    options.dimensions = dk::Size(0.9f * w, 0.75f * h);
    options.hAlign = dk::TextHAlignment::CENTER;
    options.vAlign = dk::TextVAlignment::CENTER;
    verdict_ = GUILabel::create(
        XJUtilities::localize(challengeMet_ ? XJTextKeys::challenge_met : XJTextKeys::challenge_failed, true), options,
        0.1f * w);
    if (verdict_ != nullptr) {
        verdict_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        verdict_->setPosition(dk::Vec2(w / 2.0f, h / 2.0f));
        content_->addChild(verdict_);
    }
    GUILabel::Options callOptions;
    callOptions.hAlign = dk::TextHAlignment::CENTER;
    verdictCall_ = GUILabel::create(
        XJUtilities::localize(challengeMet_ ? XJTextKeys::challenge_yeeha : XJTextKeys::challenge_ouch, true),
        callOptions, 0.05f * w);
    if (verdictCall_ != nullptr) {
        verdictCall_->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
        // The short call sits at 80% of the height, above the centred verdict.
        verdictCall_->setPosition(dk::Vec2(w / 2.0f, 0.8f * h));
        content_->addChild(verdictCall_);
    }
}

void XJResultsScene::createFooter(const dk::Size& size) {
    dk::LayerColor* footer = dk::LayerColor::create(dk::Color4B(0, 0, 0, 128), size.width, size.height);
    if (footer == nullptr) return;
    footer->setPosition(dk::Vec2(0.0f, 0.0f));
    content_->addChild(footer);
    const bool challengeMode = mode_ == XJMatchMode::challenge;
    // Each pair is a text key and the member the button calls. In challenge mode the second button
    // takes the challenges label, and after setChallengeResult the share button uses the challenge
    // text.
    const std::pair<const char*, void (XJResultsScene::*)()> buttons[] = {
        {XJTextKeys::RS_btn_playAgain, &XJResultsScene::onPlayAgain},
        {challengeMode ? XJTextKeys::mm_challenges : XJTextKeys::RS_btn_mainMenu, &XJResultsScene::onMainMenu},
        {challenge_ ? XJTextKeys::RS_btn_shareScoreChll : XJTextKeys::RS_btn_shareScore, &XJResultsScene::onShare},
        {XJTextKeys::RS_btn_rateGame, &XJResultsScene::onRate},
    };
    for (const auto& [key, action] : buttons) {
        // A button that fails is left out, and the layout then spaces only the ones that were
        // made.
        if (GUIButton* button = createFooterBtn(key, action)) {
            footer->addChild(button);
            buttons_.push_back(button);
        }
    }
    layoutFooterButtons(footer);
}

GUIButton* XJResultsScene::createFooterBtn(const std::string& key, void (XJResultsScene::*action)()) {
    const dk::Size size = getContentSize();
    const float unit = GUIUtilities::FONT_SIZE_SCREEN;
    // The fifth of the width is truncated to a whole number before the unit is taken off. For
    // example a width of 1023 gives 204.6, then 204, then 174 with unit 30.
    const float width = static_cast<float>(static_cast<int>(0.2f * size.width)) - unit;
    const float height = 0.2f * size.height - unit;
    GUIButton* button = GUIButton::create(XJUtilities::localize(key, true), dk::Size(width, height));
    if (button == nullptr) return nullptr;
    // this is captured raw. The member pointer chosen in createFooter is called on this scene.
    button->setCallback([this, action] { (this->*action)(); });
    return button;
}

void XJResultsScene::layoutFooterButtons(dk::Node* footer) {
    if (buttons_.empty()) return;
    const float gap = GUIUtilities::FONT_SIZE_SCREEN / 2.0f;
    const float width = buttons_.front()->getContentSize().width;
    const float n = static_cast<float>(buttons_.size());
    // The row is centred using the first button's width for every button. For example a 1000-wide
    // footer with four 174-wide buttons and a gap of 15 gives a row of 741, starting at x = 129.5.
    const float row = n * width + (n - 1.0f) * gap;
    const float left = (footer->getContentSize().width - row) / 2.0f;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        GUIButton* button = buttons_[i];
        button->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
        // The buttons rest one gap above the footer's bottom.
        button->setPosition(dk::Vec2(left + static_cast<float>(i) * (width + gap), gap));
    }
}

void XJResultsScene::onEnterTransitionEnd() {
    GUIScene::onEnterTransitionEnd();
    sounds()->restartThemeMusic();
    // The panels animate only after the transition, so the uncovering is not hidden by it.
    for (const auto& [side, panel] : panels_) panel->startAnim();
}

void XJResultsScene::handleBack() { onMainMenu(); }

// The sound manager set in sounds_ is used first, and the shared instance otherwise.
XJSoundManager* XJResultsScene::sounds() const { return sounds_ != nullptr ? sounds_ : XJSoundManager::getInstance(); }

bool XJResultsScene::beginAction(const char* event) {
    // Once play again or main menu has run, every footer action, including share and rate, is
    // refused without logging or sound.
    if (footerClosed_) return false;
    logAnalyticsEvent(event, {});
    sounds()->playResultsButtonSound();
    return true;
}

void XJResultsScene::onPlayAgain() {
    if (!beginAction("results_playAgain")) return;
    // The footer is closed before the request, so a second tap while the replay starts is refused.
    footerClosed_ = true;
    // Held for the call: the replay may drop the flow's own reference.
    if (std::shared_ptr<XJGameController> controller = controller_.lock()) {
        if (controller->onReplayRequest) controller->onReplayRequest();
    }
}

void XJResultsScene::onMainMenu() {
    if (!beginAction("results_mainMenu")) return;
    footerClosed_ = true;
    if (std::shared_ptr<XJGameController> controller = controller_.lock()) {
        if (controller->onGameEnded) controller->onGameEnded(false);
    }
}

void XJResultsScene::onShare() {
    if (!beginAction("results_share")) return;
    // The picture may come from the web: the game's choice of certificate authorities holds there too.
    if (dk::network::HttpClient* client = dk::network::HttpClient::getInstance()) {
        client->setCertificateFileName(
            dk::UserDefault::getInstance()->getStringForKey(XJNetworkUtils::kCertificateAuthorityKey, ""));
    }
    // The share call is made with an empty callback, so its outcome is not followed up.
    varko::Share::share(buildShareMessage(), varko::Share::Callback());
}

void XJResultsScene::onRate() {
    if (!beginAction("results_rate")) return;
    XJRateController::getInstance()->rateNow();
}

varko::Share::Message XJResultsScene::buildShareMessage() const {
    dk::UserDefault* settings = dk::UserDefault::getInstance();
    varko::Share::Message message;
    // The image and store URL come from settings, empty if unset. The link is added as the last
    // word of the text when it is not empty.
    message.image = settings->getStringForKey(kSharePictureKey, "");
    message.url = settings->getStringForKey(kShareStoreKey, "");
    const std::string link = settings->getStringForKey(kShareLinkKey, "");

    std::shared_ptr<XJPlayer> local = game_ ? game_->getLocalPlayer() : nullptr;
    const auto scoreWords = [&local] {
        const int score = local && local->getScoreModel() ? local->getScoreModel()->getScore() : 0;
        return std::vector<std::string>{XJUtilities::localize(XJTextKeys::share_txt_arcade_p1), std::to_string(score),
                                        XJUtilities::localize(XJTextKeys::share_txt_arcade_p2),
                                        XJUtilities::localize(XJTextKeys::share_txt_arcade_p3)};
    };
    std::vector<std::string> words;
    switch (mode_) {
        case XJMatchMode::local:
            words = scoreWords();
            break;
        case XJMatchMode::online:
        case XJMatchMode::onlineSubstitute:
        case XJMatchMode::computer:
            // An online, substitute or computer match won by the local player uses the multiplayer
            // words. A loss, and local mode, use the score sentence.
            if (local && local->isWinner()) {
                words = {XJUtilities::localize(XJTextKeys::share_txt_multiplayer_p1),
                         XJUtilities::localize(XJTextKeys::share_txt_arcade_p3)};
            } else {
                words = scoreWords();
            }
            break;
        case XJMatchMode::challenge:
            words = {XJUtilities::localize(XJTextKeys::share_txt_challenge_p1),
                     XJUtilities::localize(XJTextKeys::share_txt_arcade_p3)};
            break;
        default:
            // Other modes return the image and URL with no text, and without the link.
            return message;
    }
    if (!link.empty()) words.push_back(link);
    // The words are joined with single spaces and empty ones are skipped. For example {"a", "",
    // "b"} gives "a b".
    for (const std::string& word : words) {
        if (word.empty()) continue;
        if (!message.text.empty()) message.text += ' ';
        message.text += word;
    }
    return message;
}
