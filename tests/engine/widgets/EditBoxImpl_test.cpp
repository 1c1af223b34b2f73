// The notifications a platform text field sends through an edit box's implementation.
#include "engine/widgets/EditBoxImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dk::ui {
namespace {

using Strings = std::vector<std::string>;

class RecordingDelegate : public EditBoxDelegate {
public:
    // The tag ":box" shows whether the report carried a non-null edit box, which is how the tests
    // tell the two constructions apart.
    void editingBegan(EditBox* box) override { calls.push_back(box ? "began:box" : "began"); }
    void textChanged(EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void editingEndedWithAction(EditBox*, EndAction action) override {
        // The action is logged as its integer value, so the expected strings follow the enum's
        // numbering: RETURN logs 3 and TAB_TO_NEXT logs 1 below.
        calls.push_back("ended-with:" + std::to_string(int(action)));
    }
    void editingEnded(EditBox*) override { calls.push_back("ended"); }
    void returnPressed(EditBox*) override { calls.push_back("return"); }
    Strings calls;
};

// Overrides the protected end-of-editing hook and logs into the same list as the delegate, so the
// hook's place in the order is checked too; calls must be set before editing ends because the hook
// dereferences it unchecked.
class HookedImpl : public EditBoxImpl {
public:
    using EditBoxImpl::EditBoxImpl;
    Strings* calls = nullptr;

protected:
    void onEndEditing(const std::string& text) override { calls->push_back("hook:" + text); }
};

TEST(EditBoxImplTest, ReportsReachTheDelegateInOrder) {
    RecordingDelegate delegate;
    HookedImpl impl(nullptr, &delegate);
    impl.calls = &delegate.calls;
    impl.editingDidBegin();
    impl.textDidChange("ab");
    EXPECT_EQ(impl.getText(), "ab");
    // Ending with RETURN is expected to report the action, then the end, then the return key, and
    // to store the final text in place of the earlier "ab".
    impl.editingDidEnd("abc", EditBoxDelegate::EndAction::RETURN);
    EXPECT_EQ(impl.getText(), "abc");
    EXPECT_EQ(delegate.calls, (Strings{"began", "changed:ab", "ended-with:3", "ended", "return"}))
        << "without an edit box the implementation's own hook does not run";
}

TEST(EditBoxImplTest, TheOwnHookRunsLastWhenThereIsAnEditBox) {
    RecordingDelegate delegate;
    // The edit box is only passed along, never used: any distinct address stands for one.
    int standIn = 0;
    auto* box = reinterpret_cast<EditBox*>(&standIn);
    HookedImpl impl(box, &delegate);
    impl.calls = &delegate.calls;
    impl.editingDidBegin();
    impl.editingDidEnd("x", EditBoxDelegate::EndAction::TAB_TO_NEXT);
    // TAB_TO_NEXT still produces the "return" report after "ended"; the hook then runs with the
    // final text "x".
    EXPECT_EQ(delegate.calls, (Strings{"began:box", "ended-with:1", "ended", "return", "hook:x"}));
}

TEST(EditBoxImplTest, WithoutADelegateEveryReportIsDropped) {
    Strings calls;
    int standIn = 0;
    // No delegate is given, so every report, the hook and the stored text are expected to stay
    // untouched.
    HookedImpl impl(reinterpret_cast<EditBox*>(&standIn), nullptr);
    impl.calls = &calls;
    impl.editingDidBegin();
    impl.textDidChange("lost");
    impl.editingDidEnd("lost", EditBoxDelegate::EndAction::RETURN);
    EXPECT_TRUE(calls.empty());
    // textDidChange and editingDidEnd both ran, yet the text stays empty: without a delegate the
    // text is not stored either.
    EXPECT_TRUE(impl.getText().empty());
}

}  // namespace
}  // namespace dk::ui
