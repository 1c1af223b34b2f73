#pragma once
// Least stand-in for the modal alert until the match presentation lands: it keeps its title,
// message and buttons; pressing a button closes the alert with the button's index.
#include <functional>
#include <string>
#include <vector>

#include "game/presentation/XJDialog.h"

class XJAlert : public XJDialog {
public:
    static XJAlert* create();

    void initWithTitle(const std::string& title, const std::string& message);
    void addButton(const std::string& text, std::function<void()> action);
    // A button with the localised, upper-cased "Accept" or "Cancel" and no function.
    void addAcceptButton();
    void addCancelButton();
    // An alert with the title, the message and the Accept button, shown on `parent`; `dismiss`
    // learns the close result.
    static void showAlert(const std::string& title, const std::string& message, std::function<void(int)> dismiss,
                          bool animated, dk::Node* parent);
    // Closes the alert with the button's index, then runs the button's function.
    void pressButton(int index);

    const std::string& getTitle() const { return title_; }
    const std::string& getMessage() const { return message_; }
    std::vector<std::string> getButtonTexts() const;

private:
    XJAlert() = default;
    struct Button {
        std::string text;
        std::function<void()> action;
    };
    std::string title_;
    std::string message_;
    std::vector<Button> buttons_;
};
