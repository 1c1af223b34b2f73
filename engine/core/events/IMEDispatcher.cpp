/*
 * Keeps the text-input delegates and the one delegate that has the keyboard, both in an Impl owned
 * by the single dispatcher. Text and delete-backward go only to the attached delegate; keyboard
 * notifications go to every listed delegate through notifyAll. Attaching a delegate does not add
 * it to the list, but removing one from the list also detaches it.
 */
#include "engine/core/events/IMEDispatcher.h"

#include <algorithm>

namespace dk {

IMEDispatcher* IMEDispatcher::getInstance() {
    // A function-local static, built on the first call and lasting until the program exits.
    static IMEDispatcher instance;
    return &instance;
}

IMEDispatcher::IMEDispatcher() : _impl(std::make_unique<Impl>()) {}

IMEDispatcher::~IMEDispatcher() = default;

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (delegate == nullptr) return;
    // Duplicates are dropped, so a delegate is notified once per notification however often it is
    // added.
    if (std::find(_impl->delegates.begin(), _impl->delegates.end(), delegate) != _impl->delegates.end()) return;
    _impl->delegates.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    auto& list = _impl->delegates;
    // Erases every copy of the pointer; a delegate that is not in the list changes nothing here.
    list.erase(std::remove(list.begin(), list.end(), delegate), list.end());
    if (_impl->delegateWithIME == delegate) _impl->delegateWithIME = nullptr;
}

void IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) { _impl->delegateWithIME = delegate; }

void IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    if (_impl->delegateWithIME == delegate) _impl->delegateWithIME = nullptr;
}

IMEDelegate* IMEDispatcher::getDelegateWithIME() const { return _impl->delegateWithIME; }

void IMEDispatcher::dispatchInsertText(const char* text, std::size_t length) {
    if (text == nullptr || length == 0 || _impl->delegateWithIME == nullptr) return;
    _impl->delegateWithIME->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_impl->delegateWithIME != nullptr) _impl->delegateWithIME->deleteBackward();
}

template <typename Notify>
void IMEDispatcher::notifyAll(Notify notify) {
    // A copy, so a delegate may remove itself while being notified.
    std::vector<IMEDelegate*> delegates = _impl->delegates;
    // Delegates added during a round wait for the next one; a delegate removed during the round is
    // still called from the copy.
    for (IMEDelegate* delegate : delegates) {
        if (delegate != nullptr) notify(delegate);
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notifyAll([&](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notifyAll([&](IMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace dk
