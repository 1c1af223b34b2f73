#pragma once
// The bar at the top of every submenu and of the versus screen: a back button at the left, an
// optional right button ("Next", "Play" ...) and a centred title on a dark band. The buttons play
// their sounds whatever their actions do. Main thread only.
#include <functional>
#include <string>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUILabel;

class XJMenuHeader : public dk::Node {
public:
    struct Options {
        // Already localised; empty: no title.
        std::string title;
        // Shown even without a back text.
        bool showBack = true;
        // Shown even without a right text.
        bool showNext = true;
        // Empty: the text of "Back".
        std::string backText;
        // Empty: the text of "Next".
        std::string nextText;
        // " >" after the right text, pulsing for ever.
        bool nextArrow = true;
        // The right button in cream, a point larger, pulsing twice; the title is then not shown.
        bool highlightNext = false;
        std::function<void(XJMenuHeader*)> onBack;
        std::function<void(XJMenuHeader*)> onNext;
    };

    static XJMenuHeader* create(const dk::Size& size, const Options& options, float margin);

    // The back key's action: onBack and then the back sound; nothing at all without onBack.
    void triggerBack();
    // What a tap on the back and on the right button does.
    void backPressed();
    void nextPressed();

    const Options& getOptions() const { return options_; }
    // Null when not shown.
    GUILabel* getBackLabel() const { return backLabel_; }
    GUILabel* getNextLabel() const { return nextLabel_; }
    GUILabel* getTitleLabel() const { return titleLabel_; }

    // Set by the menu that built the header: its pages' groups hear the right button before onNext.
    std::function<void()> onPagesNext;

protected:
    explicit XJMenuHeader(Options options);
    bool initWithSize(const dk::Size& size, float margin);

private:
    Options options_;
    GUILabel* backLabel_ = nullptr;  // child
    GUILabel* nextLabel_ = nullptr;  // child
    GUILabel* titleLabel_ = nullptr;  // child
};
