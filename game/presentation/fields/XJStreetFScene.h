#pragma once
// The street field: a backyard court at night with its hoop and backboard drawn in, two flickering
// neon signs, windows whose lights go on and off, turning air-conditioner fans, a fence, a cat, a
// garbage heap and puffs of water vapour from the ground. It takes no basket structure. A low-end
// device gets one fan and two thinner vapour emitters. Main thread only.
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "game/presentation/fields/XJGameplayScene.h"

class XJFan;
namespace dk {
class ParticleSystemQuad;
class Sprite;
}  // namespace dk

class XJStreetFScene : public XJGameplayScene {
public:
    static constexpr const char* kBackdrop = "gp_backgrounds/bg_street.webp";
    static constexpr const char* kVaporFile = "particles/d_wVapor.plist";
    // Share of a vapour emitter's particles kept on a low-end device.
    static constexpr float kLowEndVaporShare = 0.3f;
    // Local z orders on the background layer.
    enum Depth : int {
        zBackdrop = 0,
        zWindows = 1,
        zNeons = 2,
        zFans = 3,
        zBackboard = 4,
        zCat = 4,
        zFence = 5,
        zGarbage = 6
    };

    static XJStreetFScene* create();
    ~XJStreetFScene() override;
    int getFieldType() const override { return 1; }

    // Starts the neons, the windows and the vapour.
    void onEnterTransitionEnd() override;
    void buildBackground(dk::Node* layer) override;
    // The hoop and the front half of the backboard, in front of the ball.
    void buildForeground(dk::Node* layer) override;
    // The vapour emitters, stopped until the entrance ends.
    void addAmbientParticles(dk::Node* layer) override;

    void addWindows(dk::Node* layer);
    void addFence(dk::Node* layer);
    // One quick double flicker after a wait; it starts the next.
    void animateNeon(dk::Sprite* neon);
    // The light toggles after a wait; it starts the next.
    void animateWindow(dk::Sprite* window);
    // The next puff after a wait; it starts the one after.
    void animateWaterVapor(dk::ParticleSystemQuad* vapor);

    dk::Sprite* getNeonA() const { return neonA_; }
    dk::Sprite* getNeonB() const { return neonB_; }
    const std::vector<dk::Sprite*>& getWindows() const { return windows_; }
    const std::vector<XJFan*>& getFans() const { return fans_; }
    const std::vector<dk::RefPtr<dk::ParticleSystemQuad>>& getVapors() const { return vapors_; }

private:
    friend class XJGameplayScene;
    XJStreetFScene() = default;

    dk::Sprite* neonA_ = nullptr;  // children of the background layer
    dk::Sprite* neonB_ = nullptr;
    std::vector<dk::Sprite*> windows_;
    std::vector<XJFan*> fans_;
    std::vector<dk::RefPtr<dk::ParticleSystemQuad>> vapors_;  // also the particle layer's
};
