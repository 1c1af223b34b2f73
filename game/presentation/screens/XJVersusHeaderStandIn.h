#pragma once
// Stand-in for the menus' header bar on the versus screen, until the menus' own header is built: a
// dark band with a back button ("< " and its text) at the left, a right button and a centred title,
// each button calling its callback from the options.
#include <functional>
#include <string>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUIButton;
class GUILabel;

class XJVersusHeaderStandIn : public dk::Node {
public:
    struct Options {
        std::string title;
        std::string backText;
        std::string rightText;
        std::function<void()> backCallback;
        std::function<void()> rightCallback;
    };

    // Null when a label's font cannot be loaded.
    static XJVersusHeaderStandIn* create(const dk::Size& size, const Options& options, float height);
    bool init(const dk::Size& size, const Options& options, float height);

    GUIButton* getBackButton() const { return backButton_; }
    GUIButton* getRightButton() const { return rightButton_; }
    GUILabel* getTitleLabel() const { return title_; }

protected:
    XJVersusHeaderStandIn() = default;

private:
    GUIButton* backButton_ = nullptr;  // children
    GUIButton* rightButton_ = nullptr;
    GUILabel* title_ = nullptr;
};
