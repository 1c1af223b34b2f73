#pragma once
#include <cstdint>
#include <string>

namespace dk::ui {

// No widget of the set is an edit box: the type is only handed to the delegate.
class EditBox;

// Told what happens while a platform text field edits an edit box's text.
class EditBoxDelegate {
public:
    // How editing was left.
    enum class EndAction : std::int32_t { UNKNOWN = 0, TAB_TO_NEXT = 1, TAB_TO_PREVIOUS = 2, RETURN = 3 };

    virtual ~EditBoxDelegate() = default;

    virtual void editingBegan(EditBox* editBox) { (void)editBox; }
    virtual void textChanged(EditBox* editBox, const std::string& text) {
        (void)editBox;
        (void)text;
    }
    virtual void editingEndedWithAction(EditBox* editBox, EndAction action) {
        (void)editBox;
        (void)action;
    }
    virtual void editingEnded(EditBox* editBox) { (void)editBox; }
    virtual void returnPressed(EditBox* editBox) = 0;
};

}  // namespace dk::ui
