#pragma once
// The Jupiter field: a court in space. A star sky, a nebula, three planets and a satellite scroll
// slowly left at their own speeds and come back from the right; meteors streak across; a second
// nebula sweeps past in front of everything now and then; a sun rises with lens flares; the moving
// basket's engine fires while the hoop travels. A low-end device gets two meteors and no flares.
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "game/presentation/fields/XJGameplayScene.h"

class XJLensFlare;
namespace dk {
class Sprite;
}

class XJJupiterFScene : public XJGameplayScene {
public:
    static constexpr const char* kBackdrop = "gp_backgrounds/bg_jupiter.webp";
    static constexpr const char* kEngineOnEvent = "GAMEPLAY_SPACE_ENGINE_ON";
    static constexpr const char* kEngineOffEvent = "GAMEPLAY_SPACE_ENGINE_OFF";
    // The start of the key of a scene's one-shot timer for the satellite's beep, on the utility
    // singleton; each scene adds its own number, so no scene replaces or cancels another's beep.
    static constexpr const char* kSatelliteSoundKey = "sat_sound";
    // Points per second of a scrolling node of speed factor 1.
    static constexpr float kScrollSpeed = 200.0f;
    enum Kind : int { kindStars = 0, kindPlanet = 1, kindSatellite = 2, kindNebula = 3 };
    // Local z orders on the background layer.
    enum Depth : int { zSky = 0, zMeteors = 1, zSun = 2, zPlanets = 3, zSatellite = 4, zBackdrop = 8, zBasket = 10 };

    // One scrolling node (the field's own name for its parallax records).
    struct prlNode {  // NOLINT(readability-identifier-naming)
        dk::Node* node = nullptr;  // the layer's
        dk::Vec2 startPosition;
        float speedFactor = 0.0f;
        int kind = kindStars;
    };

    static XJJupiterFScene* create();
    // A satellite beep still pending belongs to this field: it does not outlive it.
    ~XJJupiterFScene() override;
    int getFieldType() const override { return 2; }
    // Nor does it outlive the match.
    void endMatch() override;
    // Whether a satellite beep of this scene is waiting for its time.
    bool isBeepPending() const { return beepPending_; }

    // Starts the meteors, the sweeping nebula and the sunrise.
    void onEnterTransitionEnd() override;
    // Scrolls every record and re-places what left the screen; the lens flare follows the sun.
    void update(float dt) override;
    // The engine listeners, after the base's.
    void initEventListeners() override;
    void buildBackground(dk::Node* layer) override;
    // The sweeping nebula, and the lens flare with its flares on this layer and its sun behind.
    void buildOverlay(dk::Node* layer) override;
    void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) override;

    void resetPrlNode(prlNode& record);
    // One streak across the screen after a wait; it starts the next.
    void animateMeteor(dk::Sprite* meteor);
    // One sweep below the screen's middle after a wait; it starts the next.
    void animateNebula(dk::Sprite* nebula);
    void addStarSky(dk::Node* layer);
    void addPlanets(dk::Node* layer);
    void addMeteors(dk::Node* layer);
    // A tinted, scaled sprite turning `spin` times a second (either way), and its record.
    prlNode makePlanet(const char* frame, dk::Vec2 position, int kind, float scale, float spin, float speedFactor,
                       dk::Color3B colour);

    std::vector<prlNode>& getRecords() { return records_; }
    const std::vector<dk::Sprite*>& getMeteors() const { return meteors_; }
    dk::Sprite* getOverlayNebula() const { return overlayNebula_; }
    XJLensFlare* getLensFlare() const { return lensFlare_; }
    XJMovBasketStruct* getBasketStructure() const { return basketStructure_; }

private:
    friend class XJGameplayScene;
    XJJupiterFScene();

    std::vector<prlNode> records_;
    std::vector<dk::Sprite*> meteors_;  // children of the background layer
    dk::Sprite* overlayNebula_ = nullptr;  // a child of the overlay layer
    XJMovBasketStruct* basketStructure_ = nullptr;  // the background layer's
    dk::Node* backgroundLayer_ = nullptr;  // the scene's
    XJLensFlare* lensFlare_ = nullptr;  // the background layer's
    std::string beepKey_;
    bool beepPending_ = false;  // the timer beepKey_ waits
};
