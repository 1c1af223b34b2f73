/*
 * Forwards a platform text field's reports to the delegate, storing the latest text first; each
 * report returns at once, text unchanged, when no delegate is set.
 */
#include "engine/widgets/EditBoxImpl.h"

namespace dk::ui {

void EditBoxImpl::editingDidBegin() {
    if (_delegate == nullptr) return;
    _delegate->editingBegan(_editBox);
}

void EditBoxImpl::textDidChange(const std::string& text) {
    if (_delegate == nullptr) return;
    _text = text;
    _delegate->textChanged(_editBox, text);
}

void EditBoxImpl::editingDidEnd(const std::string& text, EditBoxDelegate::EndAction action) {
    if (_delegate == nullptr) return;
    _text = text;
    _delegate->editingEndedWithAction(_editBox, action);
    _delegate->editingEnded(_editBox);
    _delegate->returnPressed(_editBox);
    // The hook runs after all three delegate calls and is skipped when no edit box is attached.
    if (_editBox != nullptr) onEndEditing(text);
}

}  // namespace dk::ui
