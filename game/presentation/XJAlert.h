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
