#pragma once
// A storm cloud: a tinted sprite that sinks into view, then flickers for ever, lighting up to a grey
// and back to its own colour. Once it has settled, every flicker also throws one of its lightning
// bolts, and each bolt asks the field, through "GAMEPLAY_WHITE_SCREEN", to flash the screen.
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/sprites/Sprite.h"

class XJCloud : public dk::Sprite {
public:
    static constexpr const char* kWhiteScreenEvent = "GAMEPLAY_WHITE_SCREEN";
    // How far above its resting point a cloud starts, and how far it sinks.
    static constexpr float kSinkDistance = 100.0f;

    // A cloud of the sheet frame, placed kSinkDistance above `position` with the anchor, colour
    // (kept as its base colour) and scale; null when the frame is not loaded.
    static XJCloud* create(const std::string& frame, dk::Vec2 position, dk::Vec2 anchor, dk::Color3B colour,
                           float scale);

    // A hidden bolt of the sheet frame at `position` in the cloud's own coordinates.
    void addLightning(const std::string& frame, dk::Vec2 position, float scale, float rotation, bool mirrored);
    // Sinks into view and grows to full size, eased, then counts as settled; the flicker starts
    // at once.
    void startAnim();
    // One flicker of an even number of tints, so it ends on the base colour, then a wait and the
    // next flicker. A settled cloud throws a bolt as the flicker starts.
    void runRdmLightningAnim();

    const dk::Color3B& getBaseColor() const { return baseColor_; }
    const std::vector<dk::Sprite*>& getBolts() const { return bolts_; }
    bool isActive() const { return active_; }

protected:
    XJCloud() = default;

private:
    void throwBolt();

    dk::Color3B baseColor_;
    std::vector<dk::Sprite*> bolts_;  // children of the cloud
    bool active_ = false;
};
