#pragma once
#include <string>

#include "engine/widgets/EditBoxDelegate.h"

namespace dk::ui {

// The side of an edit box that a platform text field reports to. It keeps the latest text and
// passes each report on to the delegate; without a delegate a report is dropped whole.
class EditBoxImpl {
public:
    // Neither is owned; either may be null.
    EditBoxImpl(EditBox* editBox, EditBoxDelegate* delegate) : _editBox(editBox), _delegate(delegate) {}
    virtual ~EditBoxImpl() = default;

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }
    EditBox* getEditBox() const { return _editBox; }
    const std::string& getText() const { return _text; }

    void editingDidBegin();
    void textDidChange(const std::string& text);
    // Ends with the delegate's ended-with-action, ended and return calls, then this side's own hook.
    void editingDidEnd(const std::string& text, EditBoxDelegate::EndAction action);

protected:
    // Runs last when editing ends, only for an implementation attached to an edit box.
    virtual void onEndEditing(const std::string& text) { (void)text; }

    EditBox* _editBox;
    EditBoxDelegate* _delegate;
    std::string _text;
};

}  // namespace dk::ui
