/*
 * Exercises the IMEDispatcher singleton through a delegate that records what reaches it: inserted
 * text and backward deletes go only to the delegate attached with IME, while keyboard show and
 * hide notices go to every added delegate in the order they were added. The dispatcher outlives
 * each test, so SetUp attaches the fixture's delegate and TearDown removes both fixture delegates,
 * leaving no pointer to them behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/IMEDispatcher.h"

namespace {

// notes starts null and the keyboard callbacks write through it, so it must be set before the
// delegate can receive a notice; the shared vector shows the order across delegates.
class RecordingDelegate : public dk::IMEDelegate {
public:
    void insertText(const char* text, std::size_t length) override { inserted.emplace_back(text, length); }
    void deleteBackward() override { ++deletes; }
    void keyboardWillShow(dk::IMEKeyboardNotificationInfo&) override { notes->push_back(name + ":willShow"); }
    void keyboardDidHide(dk::IMEKeyboardNotificationInfo&) override { notes->push_back(name + ":didHide"); }

    std::vector<std::string> inserted;
    int deletes = 0;
    std::string name;
    std::vector<std::string>* notes = nullptr;
};

class IMEDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        delegate.notes = &notes;
        delegate.name = "a";
        dispatcher->attachDelegateWithIME(&delegate);
    }
    void TearDown() override {
        dispatcher->removeDelegate(&delegate);
        dispatcher->removeDelegate(&other);
    }

    dk::IMEDispatcher* dispatcher = dk::IMEDispatcher::getInstance();
    RecordingDelegate delegate;
    RecordingDelegate other;
    std::vector<std::string> notes;
};

TEST_F(IMEDispatcherTest, InsertTextReachesOnlyTheAttachedDelegateAndIgnoresEmptyText) {
    dispatcher->addDelegate(&other);
    // A zero length and a null pointer are both dropped before reaching any delegate.
    dispatcher->dispatchInsertText("abc", 0);
    dispatcher->dispatchInsertText(nullptr, 3);
    EXPECT_TRUE(delegate.inserted.empty());

    dispatcher->dispatchInsertText("h\xC3\xA9llo", 3);  // a byte count, not a character count
    dispatcher->dispatchDeleteBackward();
    // Only the first three bytes are passed on, and the delegate stores exactly those.
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{"h\xC3\xA9"}));
    EXPECT_EQ(delegate.deletes, 1);
    EXPECT_TRUE(other.inserted.empty());
    EXPECT_EQ(other.deletes, 0);

    dispatcher->detachDelegateWithIME(&other);  // not the attached one: no effect
    EXPECT_EQ(dispatcher->getDelegateWithIME(), &delegate);
    dispatcher->detachDelegateWithIME(&delegate);
    dispatcher->dispatchInsertText("x", 1);
    dispatcher->dispatchDeleteBackward();
    EXPECT_EQ(delegate.inserted.size(), 1u);
    EXPECT_EQ(delegate.deletes, 1);
}

TEST_F(IMEDispatcherTest, KeyboardNotificationsReachTheListInOrder) {
    other.notes = &notes;
    other.name = "b";
    dispatcher->addDelegate(&delegate);
    dispatcher->addDelegate(&other);
    dispatcher->addDelegate(&delegate);  // already listed
    dk::IMEKeyboardNotificationInfo info;
    dispatcher->dispatchKeyboardWillShow(info);
    dispatcher->dispatchKeyboardDidHide(info);
    dispatcher->removeDelegate(&delegate);
    dispatcher->dispatchKeyboardWillShow(info);
    // a is heard once per notice although added twice, and after its removal only b hears the last
    // willShow.
    EXPECT_EQ(notes, (std::vector<std::string>{"a:willShow", "b:willShow", "a:didHide", "b:didHide", "b:willShow"}));
    EXPECT_EQ(dispatcher->getDelegateWithIME(), nullptr);  // removing the attached delegate detaches it
}

}  // namespace
