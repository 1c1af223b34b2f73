#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/events/IMEDelegate.h"

namespace dk {

// Carries text input and keyboard notifications from the GL view to text-input objects. Engine
// thread only.
class IMEDispatcher {
public:
    // The one dispatcher, made on first call; borrowed. Engine thread only.
    static IMEDispatcher* getInstance();

    // Keyboard notifications go to every delegate of the list, in the order they were added.
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);

    // The one delegate that receives text; attaching another replaces it, null detaches.
    void attachDelegateWithIME(IMEDelegate* delegate);
    // Detaches the delegate only when it is the attached one.
    void detachDelegateWithIME(IMEDelegate* delegate);
    // Borrowed; null when no delegate has the keyboard.
    IMEDelegate* getDelegateWithIME() const;

    // Nothing happens for null text, a length of 0 or no attached delegate.
    void dispatchInsertText(const char* text, std::size_t length);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

private:
    struct Impl {
        std::vector<IMEDelegate*> delegates;
        IMEDelegate* delegateWithIME = nullptr;
    };

    IMEDispatcher();
    ~IMEDispatcher();

    template <typename Notify>
    void notifyAll(Notify notify);

    std::unique_ptr<Impl> _impl;
};

}  // namespace dk
