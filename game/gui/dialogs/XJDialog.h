#pragma once
// The base of every modal window of the game: a full-window layer that dims what lies below,
// swallows every touch, shows a centred box and pops in and out. Open dialogs sit on one
// process-wide stack so the back key closes the topmost one. Main thread only.
#include <functional>
#include <vector>

#include "engine/scene/Layer.h"

namespace dk {
class LayerColor;
}

class XJDialog : public dk::Layer {
public:
    XJDialog() = default;
    // Leaves the stack too: a dialog freed with its scene while open must not stay reachable.
    ~XJDialog() override;

    // The dim layer and the swallowing touch listener; always true once the layer stands.
    bool init() override;
    // On top of the stack and into the parent at z 12; without a parent, into the running scene.
    // Sends kShownEvent.
    // Animated: fades in while the box scales up from nothing.
    virtual void show(bool animated, dk::Node* parent);
    // Once only: off the stack, then out of the parent at once, or animated with onDismiss told
    // the result as the animation starts.
    virtual void close(bool animated, int result);

    // The most recently shown dialog that is still open, or null.
    static XJDialog* getTopDialog();
    // How many dialogs are open.
    static int getOpenCount() { return static_cast<int>(stack().size()); }

    // A close button on the box's top-left corner, a tenth of the window high; it closes with -1.
    void addCloseIcon();

    dk::Node* getBox() const { return box_; }
    dk::LayerColor* getDimLayer() const { return dimLayer_; }
    bool isClosing() const { return closing_; }

    // Told the close result when the dialog closes animated.
    std::function<void(int result)> onDismiss;

    // How long the dialog takes to appear and to leave.
    static constexpr float kAnimationTime = 0.15f;
    static constexpr float kEaseRate = 3.0f;
    static constexpr int kZOrder = 12;
    // Sent with the dialog as user data each time one is shown, for whoever watches the game from
    // outside (the executable's check log).
    static constexpr const char* kShownEvent = "DIALOG_SHOWN";

protected:
    // Null until a subclass builds its box.
    dk::Node* box_ = nullptr;  // child

private:
    static std::vector<XJDialog*>& stack();
    static void removeFromStack(XJDialog* dialog, bool all);

    dk::LayerColor* dimLayer_ = nullptr;  // first child
    bool touchOutside_ = false;
    bool closing_ = false;
};
