#pragma once
// The classic field: a city court under a blue sky with drifting clouds, buildings, cars and a tram
// on the road behind the court, two flocks of birds, four kites and spring petals in the air. Pure
// decoration: nothing here touches play. A low-end device keeps the sky, two cars, the tram, the
// buildings, the backdrop and the basket. Main thread only.
#include <vector>

#include "game/presentation/fields/XJGameplayScene.h"

class XJFlocking;
class XJKite;
namespace dk {
class Sprite;
}

class XJClassicFScene : public XJGameplayScene {
public:
    static constexpr const char* kBackdrop = "gp_backgrounds/bg_classic.webp";
    static constexpr const char* kSpringName = "ps_spring";
    static constexpr const char* kSpringFile = "particles/d_spring.plist";
    // Local z orders on the background layer, back to front.
    enum Depth : int {
        zSky = 0,
        zClouds = 1,
        zBuildings = 2,
        zCarsRight = 3,
        zCarsLeft = 4,
        zTram = 5,
        zFlockBehind = 6,
        zKites = 7,
        zBackdrop = 8,
        zFlockFront = 9,
        zBasket = 10
    };

    static XJClassicFScene* create();
    int getFieldType() const override { return 0; }

    // Starts every animation and the scene's own per-frame update (the kites' strings).
    void onEnterTransitionEnd() override;
    // Each kite redraws its string.
    void update(float dt) override;
    void buildBackground(dk::Node* layer) override;
    void addAmbientParticles(dk::Node* layer) override;
    void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) override;

    void addClouds(dk::Node* layer);
    void addTraffic(dk::Node* layer);
    void addFlocks(dk::Node* layer);
    void addKites(dk::Node* layer);
    // Each cloud drifts to the right edge, jumps back left of the screen and waits, forever.
    void animClouds();
    // One pass across the road; at its end the car turns round and starts the next.
    void animCar(dk::Sprite* car);
    // One pass of the tram, stopping midway; it starts the next.
    void animTram();

    const std::vector<dk::Sprite*>& getClouds() const { return clouds_; }
    const std::vector<dk::Sprite*>& getCars() const { return cars_; }
    dk::Node* getTram() const { return tram_; }
    const std::vector<XJFlocking*>& getFlocks() const { return flocks_; }
    const std::vector<XJKite*>& getKites() const { return kites_; }
    // The duration and pause drawn for each cloud, in cloud order, once the clouds are animated.
    const std::vector<int>& getCloudDurations() const { return cloudDurations_; }

private:
    friend class XJGameplayScene;
    XJClassicFScene() = default;

    // All children of the background layer.
    std::vector<dk::Sprite*> clouds_;
    std::vector<dk::Sprite*> cars_;
    dk::Node* tram_ = nullptr;
    std::vector<XJFlocking*> flocks_;
    std::vector<XJKite*> kites_;
    std::vector<int> cloudDurations_;
    bool springAdded_ = false;
};
