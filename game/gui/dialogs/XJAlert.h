#pragma once
// A dialog with a title, an optional message and a row of text buttons at the bottom right of its
// box: the pause menu, errors, confirmations and the rating prompts. A button closes the alert
// with its index, 0 for the first one added.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/Vector.h"
#include "game/gui/GUIButton.h"
#include "game/gui/dialogs/XJDialog.h"

class GUILabel;

class XJAlert : public XJDialog {
public:
    XJAlert() = default;
    ~XJAlert() override = default;

    // A new alert, autoreleased and not yet laid out: initWithTitle comes next.
    static XJAlert* create();
    // An alert with one accept button, shown at once; the parent keeps it alive.
    static void showAlert(const std::string& title, const std::string& message, std::function<void(int result)> dismiss,
                          bool animated, dk::Node* parent);

    // The box, the title and, when the message is not empty, the message. False when the labels
    // cannot be made (no font): the alert then still keeps its texts and answers by button index.
    bool initWithTitle(const std::string& title, const std::string& message);
    // A metal button left of the previous one. Its tap plays the alert sound, runs the callback
    // (may be empty) and closes the alert with the button's index.
    void addButton(const std::string& text, std::function<void()> callback);
    void addAcceptButton();
    void addRetryButton();
    void addExitButton();
    void addCancelButton();

    // Lifts a message that would reach into the button row onto it, the title with it; then shows.
    void show(bool animated, dk::Node* parent) override;

    const dk::Vector<GUIButton*>& getButtons() const { return buttons_; }
    GUILabel* getTitleLabel() const { return titleLabel_; }
    // Null without a message.
    GUILabel* getMessageLabel() const { return messageLabel_; }

    // Gap between the buttons, and between them and the box's edges.
    static constexpr float kButtonGap = 3.75f;

    // What a tap on the button of that index does; nothing once the alert is closing.
    void pressButton(int index);

    // The texts as given, in the order the buttons were added.
    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }
    const std::vector<std::string>& getButtonTexts() const { return buttonTexts_; }

private:
    // Only the buttons that could be drawn.
    dk::Vector<GUIButton*> buttons_;
    // One per button added.
    std::vector<std::function<void()>> callbacks_;
    std::vector<std::string> buttonTexts_;
    std::string title_;
    std::string message_;
    GUILabel* messageLabel_ = nullptr;  // child of the box
    GUILabel* titleLabel_ = nullptr;  // child of the box
};
