#pragma once
// A player-level badge: a picture with the level number in its middle and, when the badge is large
// enough to read it, a small "LVL" above the number's left edge.
#include "engine/scene/Node.h"

class GUILabel;

class GUILevelText : public dk::Node {
public:
    // Null for a null badge or when the font cannot be loaded.
    static GUILevelText* create(dk::Node* badge, int level, bool dark);

    // Whether a badge of that width shows "LVL": 0.1 x width >= 0.9 x the 0.85 preset.
    static bool showsPrefix(float width);

    dk::Node* getBadge() const { return badge_; }
    GUILabel* getNumberLabel() const { return number_; }
    GUILabel* getPrefixLabel() const { return prefix_; }

protected:
    GUILevelText() = default;
    bool init(dk::Node* badge, int level, bool dark);

private:
    dk::Node* badge_ = nullptr;  // child
    GUILabel* number_ = nullptr;  // child
    GUILabel* prefix_ = nullptr;  // child, or null
};
