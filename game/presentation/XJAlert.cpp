/*
 * Keeps an alert's title, message and ordered buttons, and turns a button press into a close of
 * the underlying dialog with that button's index. showAlert is the one-call path: create, fill,
 * add the Accept button, then show.
 */
#include "game/presentation/XJAlert.h"

#include <new>

#include "game/app/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"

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

void XJAlert::addAcceptButton() { addButton(XJUtilities::localize(XJTextKeys::Accept, true), nullptr); }

void XJAlert::addCancelButton() { addButton(XJUtilities::localize(XJTextKeys::Cancel, true), nullptr); }

void XJAlert::showAlert(const std::string& title, const std::string& message, std::function<void(int)> dismiss,
                        bool animated, dk::Node* parent) {
    XJAlert* alert = create();
    if (!alert) return;
    alert->initWithTitle(title, message);
    alert->onDismiss = std::move(dismiss);
    alert->addAcceptButton();
    alert->show(animated, parent);
}

void XJAlert::pressButton(int index) {
    // An index outside the buttons does nothing: the alert neither closes nor runs an action.
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
    // The action is copied before close because closing may drop the alert's last reference. The
    // copy still runs afterwards, once the dismiss function has already seen the index.
    auto action = buttons_[static_cast<std::size_t>(index)].action;
    close(true, index);
    if (action) action();
}

std::vector<std::string> XJAlert::getButtonTexts() const {
    std::vector<std::string> texts;
    for (const auto& button : buttons_) texts.push_back(button.text);
    return texts;
}
