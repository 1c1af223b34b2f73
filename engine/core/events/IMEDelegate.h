#pragma once
#include <cstddef>

#include "engine/core/math/Rect.h"

namespace dk {

// What a keyboard change looks like: its frame before and after, in GL view coordinates, and how
// long it animates.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// A receiver of typed text. It gets inserted text and delete-backward only while it is the
// dispatcher's attached delegate, and keyboard notifications while it is in the dispatcher's list.
// A delegate must be removed and detached before it is destroyed.
class IMEDelegate {
public:
    virtual ~IMEDelegate() = default;

    // UTF-8 bytes, not terminated; length is their count (never 0).
    virtual void insertText(const char* text, std::size_t length) = 0;
    virtual void deleteBackward() = 0;

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) {}
};

}  // namespace dk
