#pragma once
// The main menu's bar: the game's logo at the left, the local player's name and round picture at
// the right. The name and picture follow the player's name in the game state; tapping the name (or
// the first picture) opens the profile. Main thread only.
#include <functional>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUILabel;
namespace dk {
class Sprite;
}

class LogoHeader : public dk::Node {
public:
    static LogoHeader* create(const dk::Size& size, float margin);
    // Stops listening to the player's name.
    ~LogoHeader() override;

    dk::Sprite* getLogo() const { return logo_; }
    GUILabel* getNameLabel() const { return nameLabel_; }
    // The holder of the round picture; null without its frame.
    dk::Node* getAvatarHolder() const { return avatarHolder_; }

    // The name or the picture tapped.
    std::function<void()> onProfileClick;

protected:
    LogoHeader() = default;
    bool initWithSize(const dk::Size& size, float margin);

private:
    // A holder dressed with the player's current picture; null without its frame.
    static dk::Node* makeAvatarHolder();
    void onNameChanged();
    // The name's right edge a fifth of the picture's width left of the picture.
    void layoutName();
    void profileClicked();

    dk::Sprite* logo_ = nullptr;  // child, or null
    GUILabel* nameLabel_ = nullptr;  // child, or null
    dk::Node* avatarHolder_ = nullptr;  // child, or null
};
