#pragma once
// The panel under a scrolling row: the shown entry's title and description and one button, which
// offers to use the entry, says it is in use, or plays it. Main thread only.
#include <functional>
#include <string>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUIButton;
class GUILabel;
class XJMenuItemNode;

class XJMenuInfoNode : public dk::Node {
public:
    enum class InfoButtonMode : int {
        USE = 1,
        USING = 2,
        PLAY = 4,
    };

    static XJMenuInfoNode* create(const dk::Size& size, float margin);

    // Shows the entry; the group's mode picks the button: 3 play, 1 use (in use when current),
    // 0 and 2 none.
    void setItem(XJMenuItemNode* itemNode, int groupInfoMode, bool isCurrent);
    void setTitle(const std::string& text);
    void setDescription(const std::string& text);
    // Shows the button in that mode, making it the first time.
    void setButton(InfoButtonMode mode);

    XJMenuItemNode* getItemNode() const { return itemNode_; }
    GUILabel* getTitleLabel() const { return titleLabel_; }
    GUILabel* getDescriptionLabel() const { return descriptionLabel_; }
    // Null until first needed.
    GUIButton* getButton() const { return button_; }

    // The button's action.
    std::function<void()> onButton;

protected:
    explicit XJMenuInfoNode(float margin) : margin_(margin) {}
    bool initWithSize(const dk::Size& size);

private:
    XJMenuItemNode* itemNode_ = nullptr;  // not owned: an entry of the same page
    float margin_ = 0.0f;
    GUILabel* titleLabel_ = nullptr;  // child, or null
    GUILabel* descriptionLabel_ = nullptr;  // child, or null
    GUIButton* button_ = nullptr;  // child, or null
};
