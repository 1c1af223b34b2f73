#pragma once
// The storm field: a court under three dark clouds that sink into view and flicker, throwing
// lightning that flashes the whole screen white with a thunder clap; rain and blown leaves cross the
// court. On a field with changing forces the wind that pushes the balls (the match's force
// "storm") reverses every 16 to 24 seconds in a tween of 8 to 12 seconds, and the rain and leaves
// follow it. The hoop and backboard are sprites: the scene takes no basket structure. A low-end
// device gets 30 % of the rain and leaves, and smaller drops. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vec2.h"
#include "game/presentation/fields/XJGameplayScene.h"

class XJCloud;
class XJWorldForce;
namespace dk {
class ActionInterval;
class ParticleSystem;
class Sprite;
}  // namespace dk

class XJStormFScene : public XJGameplayScene {
public:
    static constexpr const char* kBackdrop = "gp_backgrounds/bg_storm.webp";
    static constexpr const char* kStormForce = "storm";
    static constexpr const char* kWhiteFrame = "white.png";
    // The storm's sound set (the two thunder claps).
    static constexpr int kSoundSet = 4;
    // What a low-end device keeps of each system, and its raindrop size.
    static constexpr float kLowEndParticleShare = 0.3f;
    static constexpr float kLowEndRainSize = 22.0f;
    // Local z orders on the background layer.
    enum Depth : int { zBackdrop = 0, zCloudLeft = 0, zCloudRight = 1, zCloudMiddle = 2, zBackboard = 4 };
    // Local z orders on the foreground layer.
    enum FrontDepth : int { zHalfBackboard = 1, zHoop = 2 };
    enum WindState : int { windSteady = 0, windTurning = 1 };

    static XJStormFScene* create();
    int getFieldType() const override { return 3; }

    // The clouds start; on a field with changing forces the wind's turns and the scene's own
    // per-frame update start too.
    void onEnterTransitionEnd() override;
    // While the wind turns, the force, and the rain's angle and spin, follow the wind node.
    void update(float dt) override;
    // The white-screen listener, after the base's.
    void initEventListeners() override;
    void buildBackground(dk::Node* layer) override;
    void buildForeground(dk::Node* layer) override;
    // Rain and leaves, only when the match has world forces, set to blow with the storm's wind.
    void addAmbientParticles(dk::Node* layer) override;
    void buildOverlay(dk::Node* layer) override;

    // Flashes the white sprite once, briefly.
    void runWhiteScreenEffect();
    // After 16 to 24 seconds the wind turns, and the next turn is planned.
    void changeForcesDirection();
    // Moves the wind node to the reversed wind, eased, then ends the turn.
    dk::ActionInterval* getWindChangeAction();
    // The leaves stop and move to the edge the new wind will blow from.
    void flipLeaves();
    // Restarts the named system when it is this scene's.
    void restartParticleSystem(const std::string& name);

    const std::vector<XJCloud*>& getClouds() const { return clouds_; }
    dk::Sprite* getWhiteSprite() const { return whiteSprite_; }
    bool isFlashBusy() const { return flashBusy_; }
    dk::Node* getWindNode() const { return windNode_; }
    int getWindState() const { return windState_; }
    const dk::Vec2& getWindTarget() const { return windTarget_; }
    const std::shared_ptr<XJWorldForce>& getStormForce() const { return stormForce_; }
    // The registered rain or leaves, while attached to this scene's particle layer; else null.
    dk::ParticleSystem* getOwnedParticleSystem(const std::string& name) const;

private:
    friend class XJGameplayScene;
    XJStormFScene() = default;

    // The match's force "storm", or null (no match, or a layout without it).
    std::shared_ptr<XJWorldForce> findStormForce() const;
    // Writes the wind node's position into the force, and its angle into the rain.
    void applyWind();
    static void pointRainAlong(dk::ParticleSystem* rain, const dk::Vec2& wind);

    std::vector<XJCloud*> clouds_;  // children of the background layer: left, middle, right
    bool flashBusy_ = false;
    dk::Sprite* whiteSprite_ = nullptr;  // a child of the overlay layer
    dk::Node* backgroundLayer_ = nullptr;  // the scene's
    dk::Node* particleLayer_ = nullptr;  // the scene's
    dk::Vec2 windTarget_;
    std::shared_ptr<XJWorldForce> stormForce_;
    int windState_ = windSteady;
    dk::Node* windNode_ = nullptr;  // a child of the scene
};
