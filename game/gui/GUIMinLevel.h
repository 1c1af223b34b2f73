#pragma once
// The badge of a menu entry that opens at a player level: the level text with a lock at its left.
#include "engine/scene/Node.h"
#include "game/gui/GUILabel.h"

namespace dk {
class Sprite;
}

class GUIMinLevel : public dk::Node {
public:
    // Null when the font cannot be loaded.
    static GUIMinLevel* create(int level, const GUILabel::Options& options, float fontSize);

    GUILabel* getLabel() const { return label_; }
    dk::Sprite* getLock() const { return lock_; }

protected:
    GUIMinLevel() = default;
    bool init(int level, const GUILabel::Options& options, float fontSize);

private:
    GUILabel* label_ = nullptr;  // child
    dk::Sprite* lock_ = nullptr;  // child, or null without the picture
};
