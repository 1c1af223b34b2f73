#pragma once
// The scene a match is played on, and the base of the four field scenes. The match core gives it ten
// full-screen layers and fills them through the hooks below; the base plays the field music when the
// entrance ends, celebrates streak multipliers and clean shots, shakes the screen, pauses and
// resumes everything on screen and hands the back key to the match. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/core/math/Vec2.h"
#include "game/gui/GUIScene.h"
#include "game/match/control/XJMatchScene.h"

class XJCleanShotAnim;
class XJGameController;
class XJMovBasketStruct;
class XJMultiplierAnim;
class XJSoundManager;
class XJYeeHawAnim;
namespace dk {
class Sprite;
}

class XJGameplayScene : public GUIScene, public XJMatchScene {
public:
    static constexpr const char* kMultiplierEvent = "GAMEPLAY_MULTIPLIER";
    static constexpr const char* kShakeEvent = "GAMEPLAY_SHAKE_SCREEN";
    static constexpr const char* kCleanShotEvent = "GAMEPLAY_CLEAN_SHOT";
    static constexpr const char* kFireName = "ps_fire";
    // The fire on a moving hoop: this far right of the net's top-left node, at this scale.
    static constexpr float kFireOffsetMetres = 0.22f;
    static constexpr float kMovingFireScale = 0.6f;

    // Takes the scene's listeners off the event dispatcher and puts out a fire it still burns.
    ~XJGameplayScene() override;

    // The match that runs on this scene; not owned. Set by the match core before the scene shows.
    XJGameController* getController() const { return controller_; }
    void setController(XJGameController* controller) override { controller_ = controller; }
    dk::Scene* asScene() override { return this; }
    // The field type the scene draws (0 classic, 1 street, 2 Jupiter, 3 storm).
    virtual int getFieldType() const = 0;

    // GUIScene's set-up, the analytics screen, the event listeners and the device's class.
    bool init() override;
    // Field music, the match's start of play and the hoop's motion, the first time the entrance ends.
    void onEnterTransitionEnd() override;
    // Called by the match core at the end of its frame; field scenes animate what follows the match.
    void update(float dt) override;
    // The back key with no dialog open goes to the match.
    void handleBack() override;

    // Registers the multiplier, shake and clean-shot listeners; a field scene adds its own after.
    virtual void initEventListeners();
    // The field's look, layer by layer (z 1 background, z 6 foreground, z 7 ambient particles,
    // z 10 overlay) and the basket structure on the background.
    void buildBackground(dk::Node* layer) override;
    void buildForeground(dk::Node* layer) override;
    void addAmbientParticles(dk::Node* layer) override;
    void buildOverlay(dk::Node* layer) override;
    void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) override;

    // The clean-shot, x2, x3 and yee-haw animations, children of the head-up display.
    void addCelebrationAnims(dk::Node* hud) override;
    XJCleanShotAnim* getCleanShotAnim() const { return cleanShot_; }
    XJMultiplierAnim* getDoubleAnim() const { return doubleAnim_; }
    XJMultiplierAnim* getTripleAnim() const { return tripleAnim_; }
    XJYeeHawAnim* getYeeHawAnim() const { return yeeHaw_; }

    // A full-screen picture (not a sheet frame) with its corner at the layer's origin.
    dk::Sprite* addBackdrop(const std::string& imageFile, dk::Node* layer, int z);
    // A sheet frame centred on the position. Null, with a log line, for a frame that is not loaded.
    dk::Sprite* addFrameSprite(const std::string& frameName, dk::Vec2 position, dk::Node* layer, int z);

    // Pause or resume the scene and every node below it, parents before children.
    void pauseAll() override;
    void resumeAll() override;

    // The fire burns while the local player's multiplier is 2 or more, and on a moving hoop it
    // stays on the net; once the multiplier drops it goes out.
    void followMatch() override;
    // The listeners leave the dispatcher and the fire lit here goes out; a field scene stops its own
    // timers too.
    void endMatch() override;
    // Whether this scene's match has the shared fire burning.
    bool isFireLit() const { return fireLit_; }

    // A low-end device gets fewer decorations. Decided from the device in init; tests set it.
    bool isLowEnd() const { return lowEnd_; }
    void setLowEnd(bool lowEnd) { lowEnd_ = lowEnd; }
    // Whether the entrance has ended (its work runs once).
    bool hasEntranceEnded() const { return entranceEnded_; }

    // The sound manager the scene plays through: the shared one unless a test gives another.
    XJSoundManager* getSoundManager() const;
    void setSoundManager(XJSoundManager* sounds) { sounds_ = sounds; }

    // Called at every triple multiplier, for the achievements that count them.
    std::function<void()> onTripleMultiplier;

    const std::vector<dk::RefPtr<dk::EventListenerCustom>>& getEventListeners() const { return listeners_; }

protected:
    XJGameplayScene() = default;
    template <class T>
    static T* createScene();

    // Registers a custom listener with the director's dispatcher; the end of the match removes it.
    void addEventListener(const std::string& eventName, std::function<void(dk::EventCustom*)> callback);
    // The basket's position in layer points; the layers' origin without a match.
    dk::Vec2 basketInLayer() const;

private:
    void onMultiplier(int multiplier);
    void playFire();
    void putOutFire();
    void removeEventListeners();
    // Where the fire burns on a moving hoop, in layer points; false when the hoop stands still.
    bool fireOnMovingHoop(dk::Vec2& at) const;
    int localMultiplier() const;

    XJGameController* controller_ = nullptr;
    XJCleanShotAnim* cleanShot_ = nullptr;  // children of the head-up display
    XJYeeHawAnim* yeeHaw_ = nullptr;
    XJMultiplierAnim* doubleAnim_ = nullptr;
    XJMultiplierAnim* tripleAnim_ = nullptr;
    bool lowEnd_ = false;
    bool entranceEnded_ = false;
    bool fireLit_ = false;
    XJSoundManager* sounds_ = nullptr;  // not owned; null: the shared manager
    std::vector<dk::RefPtr<dk::EventListenerCustom>> listeners_;
};

template <class T>
T* XJGameplayScene::createScene() {
    auto* scene = new (std::nothrow) T();
    if (!scene) return nullptr;
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}
