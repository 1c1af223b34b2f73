#pragma once
// The game's text button: a nine-slice background in one of four looks with a centred label. A
// press that begins inside and ends inside clicks, wherever the finger went between; the pressed
// look follows the finger. No sound: callers play their own in the callback.
#include <functional>
#include <string>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"
#include "game/gui/GUILabel.h"

namespace dk::ui {
class Scale9Sprite;
}

class GUIButton : public dk::Node {
public:
    enum class State : int {
        METAL = 0,
        NOTED = 1,
        // Refuses touches.
        DISABLED = 2,
        // The pressed look.
        HIGHLIGHTED = 3,
    };

    // Sized from the label: see sizeForLabel.
    static GUIButton* create(const std::string& text, State state, float fontSize);
    // NOTED look of the given size with a shadowed, centred label.
    static GUIButton* create(const std::string& text, const dk::Size& size);
    // The bonus-time offer's buttons: with the video icon, or flat (no background, grey text, no
    // pressed look).
    static GUIButton* createVideoButton(const std::string& text, const dk::Size& size, bool withIcon, bool flat);

    // Height ceil(2.45 x label height), width ceil(max(3.5 x height, height + label width)).
    static dk::Size sizeForLabel(const dk::Size& label);
    // A background of that look, button-sized, anchored at its lower-left corner; null when the
    // frame is not loaded.
    static dk::ui::Scale9Sprite* createBackground(State state, const dk::Size& size);

    bool init(const std::string& text, State state, float fontSize);
    bool initWithSize(const std::string& text, const dk::Size& size);
    bool initVideoButton(const std::string& text, const dk::Size& size, bool withIcon, bool flat);

    // A different state swaps the background; the current one changes nothing.
    void setState(State state);
    State getState() const { return state_; }
    void setHighlighted(bool on);
    // The button keeps its size.
    void setText(const std::string& text);
    void setCallback(std::function<void()> callback) { callback_ = std::move(callback); }

    bool isHighlightEnabled() const { return highlightEnabled_; }
    GUILabel* getLabel() const { return label_; }
    dk::ui::Scale9Sprite* getBackground() const { return background_; }
    dk::ui::Scale9Sprite* getHighlightBackground() const { return highlightBackground_; }

protected:
    GUIButton() = default;

private:
    // A new button after the given init, autoreleased; null when the init fails.
    template <class Init>
    static GUIButton* make(Init init);
    void initBackground(State state);

    bool highlightEnabled_ = true;
    GUILabel* label_ = nullptr;  // child at z 2
    State state_ = State::METAL;
    std::function<void()> callback_;
    dk::ui::Scale9Sprite* background_ = nullptr;  // child
    dk::ui::Scale9Sprite* highlightBackground_ = nullptr;  // child from the first press on
};
