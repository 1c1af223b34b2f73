#pragma once
// The first screen of the game: a bar that fills as the start-up resources come in, the maker's
// logo riding its end, "loading" under its left end and the percentage under its right end.
#include <functional>

#include "engine/scene/Scene.h"

namespace dk {
class DrawNode;
class Sprite;
}  // namespace dk

class GUILabel;

class XJLoaderScene : public dk::Scene {
public:
    // How long the bar and the logo take to reach a new progress.
    static constexpr float kUpdateDuration = 0.5f;

    // Autoreleased; null when init fails.
    static XJLoaderScene* create();

    bool init() override;
    // The loading scene has nothing to start when it is on screen.
    void onEnterTransitionEnd() override {}

    // Progress is a fraction from 0 to 1: the percentage shows its floor; the bar and the logo move
    // there, easing out, and a burst of updates lets only the last reach its end.
    virtual void updateUI(float progress);

    // Runs when the bar has reached the progress of the last update.
    std::function<void()> onUpdateFinished;

    dk::DrawNode* getBar() const { return bar_; }
    dk::Node* getBarFrame() const { return frame_; }
    dk::Sprite* getLogo() const { return logo_; }
    GUILabel* getTextLabel() const { return textLabel_; }
    GUILabel* getPercentLabel() const { return percentLabel_; }

protected:
    XJLoaderScene() = default;

private:
    // Children of the scene; null when their picture or font could not be loaded.
    dk::DrawNode* bar_ = nullptr;
    dk::Node* frame_ = nullptr;
    dk::Sprite* logo_ = nullptr;
    GUILabel* textLabel_ = nullptr;
    GUILabel* percentLabel_ = nullptr;
};
