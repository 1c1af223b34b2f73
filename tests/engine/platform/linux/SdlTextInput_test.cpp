/*
 * Tests that handleSdlTextInputEvent forwards SDL text input and Backspace to the IME delegate
 * attached through IMEDispatcher, and reports other keys as unhandled. The fixture attaches a
 * recording delegate in SetUp and detaches it in TearDown, so the dispatcher holds the delegate
 * only while it exists. The events travel through SDL's real queue with only the events subsystem
 * running.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/events/IMEDispatcher.h"
#include "engine/platform/linux/SdlTextInput.h"

namespace {

class RecordingDelegate : public dk::IMEDelegate {
public:
    // Stores each insertion with the length it was given, so multi-byte UTF-8 is compared byte for
    // byte.
    void insertText(const char* text, std::size_t length) override { inserted.emplace_back(text, length); }
    void deleteBackward() override { ++deletes; }

    std::vector<std::string> inserted;
    int deletes = 0;
};

class SdlTextInputTest : public ::testing::Test {
protected:
    void SetUp() override { dispatcher->attachDelegateWithIME(&delegate); }
    void TearDown() override { dispatcher->detachDelegateWithIME(&delegate); }

    dk::IMEDispatcher* dispatcher = dk::IMEDispatcher::getInstance();
    RecordingDelegate delegate;
};

TEST_F(SdlTextInputTest, SdlTextInputEventArrivesAsUtf8) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Flushes anything already queued, so only the three events pushed below are polled.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    const char* committed = "\xE6\x97\xA5\xE6\x9C\xAC!";  // two CJK characters and '!'
    // The copy is bounded by the event's fixed text buffer.
    SDL_strlcpy(typed.text.text, committed, sizeof(typed.text.text));
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_Event otherKey{};
    otherKey.type = SDL_KEYDOWN;
    otherKey.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&typed), 1);
    ASSERT_EQ(SDL_PushEvent(&backspace), 1);
    ASSERT_EQ(SDL_PushEvent(&otherKey), 1);

    std::vector<bool> handled;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_TEXTINPUT || event.type == SDL_KEYDOWN)
            handled.push_back(dk::handleSdlTextInputEvent(event));
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    // Text and Backspace count as handled; 'a' is left to other handlers.
    EXPECT_EQ(handled, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(delegate.inserted, (std::vector<std::string>{committed}));
    EXPECT_EQ(delegate.deletes, 1);
}

}  // namespace
