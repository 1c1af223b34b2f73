#pragma once
// What a match's controller asks the layers above the match to make and show: the field scene, the
// head-up display with its clock, the live ranking, the tutorial, the bonus-time offer and the pause
// menu, and the dialogs open on the match's dialog layer. The game's flow implements it and installs
// its one instance as it makes a match; a match built with none installed fails to start with a clear
// error.
// Main thread only.
#include <functional>
#include <memory>

namespace dk {
class Node;
}

class XJMatchClock;
class XJMatchHUD;
class XJMatchRanking;
class XJMatchScene;
class XJMatchTutorial;

class XJMatchViews {
public:
    virtual ~XJMatchViews() = default;

    // Each made autoreleased, or null when it cannot be made. Field types: 0 classic, 1 street,
    // 2 Jupiter, 3 storm (any other: classic).
    virtual XJMatchScene* createFieldScene(int fieldType) = 0;
    virtual XJMatchHUD* createHUD() = 0;
    virtual XJMatchClock* createClock() = 0;
    virtual XJMatchRanking* createLiveRanking() = 0;
    virtual std::shared_ptr<XJMatchTutorial> createTutorial() = 0;

    // The offer of `seconds` more on the match's dialog layer; false when it cannot be shown.
    virtual bool showBonusTimeOffer(dk::Node* layer, int seconds, std::function<void()> onContinue,
                                    std::function<void()> onDismissed) = 0;
    // The pause menu on the match's dialog layer: continue, or exit the match. Closing it with the
    // back key continues.
    virtual void showPauseMenu(dk::Node* layer, std::function<void()> onContinue, std::function<void()> onExit) = 0;
    // Closes the topmost open dialog as the back key does; false when none is open.
    virtual bool closeTopDialog() = 0;
    // Closes, without their callbacks, the dialogs open on the layer (from the top down).
    virtual void closeDialogsOn(dk::Node* layer) = 0;

    // The installed instance; null before one is installed.
    static XJMatchViews* get();
    static void set(XJMatchViews* views);
};
