#pragma once
// One player's scoreboard at the top of a match: the board with the player's round picture, name
// plate and score. The local player's board hangs at the left; the other side's is its mirror
// image at the right.
#include <string>

#include "engine/scene/Node.h"

class GUILabel;
namespace dk {
class Label;
class Sprite;
}

class XJScoreboard : public dk::Node {
public:
    static XJScoreboard* create();
    ~XJScoreboard() override;

    // The board, its picture frame with `avatar` cut round in it, the name plate with `name` and the
    // score "0". A null avatar leaves the frame empty.
    void initWithPlayer(const std::string& name, dk::Sprite* avatar, bool local);
    void setScore(int score);

    bool isLocal() const { return local_; }
    // Null when the pictures or the font are missing.
    dk::Sprite* getBoard() const { return board_; }
    dk::Sprite* getAvatarFrame() const { return avatarFrame_; }
    dk::Sprite* getNamePlate() const { return namePlate_; }
    dk::Label* getScoreLabel() const { return scoreLabel_; }
    GUILabel* getNameLabel() const { return nameLabel_; }

private:
    XJScoreboard() = default;

    bool local_ = true;
    dk::Sprite* board_ = nullptr;  // child
    dk::Sprite* avatarFrame_ = nullptr;  // child of the board
    dk::Sprite* namePlate_ = nullptr;  // child of the board
    dk::Label* scoreLabel_ = nullptr;  // child of the board
    GUILabel* nameLabel_ = nullptr;  // child of the plate
};
