#pragma once
// The screen a match ends on: a header band, one result panel per player (the local player's at
// the left) or, after a challenge, the verdict, and a footer of four buttons: play again, main menu
// (or challenges), share and rate. The match flow makes it, sets the finished match's controller,
// then the game or the challenge verdict, and shows it.
//
// The controller is held weakly: a replay may destroy it while this screen is still up. The first
// play-again or main-menu action closes the footer, so no later tap (or back key) reaches a
// controller that is gone or a flow that has already moved on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/GUIScene.h"
#include "game/match/model/XJMatchModel.h"
#include "varko/share/Share.h"

class GUIButton;
class GUILabel;
class XJGame;
class XJGameController;
class XJResultPanel;
class XJSoundManager;

class XJResultsScene : public GUIScene {
public:
    static constexpr const char* kAnalyticsScreen = "screen_results";
    static constexpr const char* kBackground = "common/video/bg.png";
    // Settings (strings, empty by default) that complete the share message: the promotional
    // picture's address, the store page and the short link that ends the text.
    static constexpr const char* kSharePictureKey = "sharePictureAddress";
    static constexpr const char* kShareStoreKey = "shareStoreAddress";
    static constexpr const char* kShareLinkKey = "shareShortLink";
    // Sides of the panels map.
    static constexpr int kLocalSide = 0;
    static constexpr int kOtherSide = 1;

    static XJResultsScene* create();
    bool init() override;

    void setController(const std::shared_ptr<XJGameController>& controller);
    void setGame(std::shared_ptr<XJGame> game);
    void setChallengeResult(bool met);

    // The theme music restarts and the panels animate, the local one first.
    void onEnterTransitionEnd() override;
    // The main-menu action.
    void handleBack() override;

    void onPlayAgain();
    void onMainMenu();
    void onShare();
    void onRate();

    varko::Share::Message buildShareMessage() const;

    // The sound manager the buttons play through; the shared one unless a test gives another.
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

    const std::map<int, XJResultPanel*>& getPanels() const { return panels_; }
    // Play again, main menu, share, rate.
    const std::vector<GUIButton*>& getFooterButtons() const { return buttons_; }
    GUILabel* getTitleLabel() const { return title_; }
    GUILabel* getVerdictLabel() const { return verdict_; }
    GUILabel* getVerdictCallLabel() const { return verdictCall_; }
    bool isFooterClosed() const { return footerClosed_; }
    XJMatchMode getMode() const { return mode_; }

protected:
    XJResultsScene() = default;

private:
    void updateLayout();
    void createPanels();
    void createChallengeResult();
    void createFooter(const dk::Size& size);
    GUIButton* createFooterBtn(const std::string& key, void (XJResultsScene::*action)());
    void layoutFooterButtons(dk::Node* footer);
    // Logs the action and plays the button sound; false once the footer is closed.
    bool beginAction(const char* event);
    XJSoundManager* sounds() const;

    std::shared_ptr<XJGame> game_;
    std::map<int, XJResultPanel*> panels_;  // children
    bool challengeMet_ = false;
    bool challenge_ = false;
    std::weak_ptr<XJGameController> controller_;
    XJMatchMode mode_ = XJMatchMode::local;  // the controller's, read when it is set
    bool footerClosed_ = false;
    dk::Node* content_ = nullptr;  // child: everything the layout builds
    GUILabel* title_ = nullptr;
    GUILabel* verdict_ = nullptr;
    GUILabel* verdictCall_ = nullptr;
    std::vector<GUIButton*> buttons_;
    XJSoundManager* sounds_ = nullptr;
};
