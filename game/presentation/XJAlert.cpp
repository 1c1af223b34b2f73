#include "game/presentation/XJAlert.h"

#include <new>

XJAlert* XJAlert::create() {
    auto* alert = new (std::nothrow) XJAlert();
    if (!alert) return nullptr;
    if (!alert->init()) {
        delete alert;
        return nullptr;
    }
    alert->autorelease();
    return alert;
}

void XJAlert::initWithTitle(const std::string& title, const std::string& message) {
    title_ = title;
    message_ = message;
}

void XJAlert::addButton(const std::string& text, std::function<void()> action) {
    buttons_.push_back({text, std::move(action)});
}

void XJAlert::pressButton(int index) {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
    auto action = buttons_[static_cast<std::size_t>(index)].action;
    close(true, index);
    if (action) action();
}

std::vector<std::string> XJAlert::getButtonTexts() const {
    std::vector<std::string> texts;
    for (const auto& button : buttons_) texts.push_back(button.text);
    return texts;
}
