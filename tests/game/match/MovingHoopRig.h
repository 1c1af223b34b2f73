#pragma once
// The basket of a moving-hoop match built by hand, as the match controller will build it: a
// registry with the backboard and rim edges, the basket body and the three basket sensors around a
// rim point, a physics world, the net, a foreground layer, and a moving-hoop controller
// driven frame by frame with a fixed time step.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJHoopInMotionController.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"

namespace hooptest {

constexpr int kPtm = 113;
constexpr float kDt = 0.02f;

inline b2Vec2 at(const b2Body* b) { return b->GetPosition(); }

struct Motion {
    float timeH = 6.0f, timeV = 4.0f, delay = 1.0f, maxX = 140.0f, maxY = 110.0f;
};

class BasketWorld {
public:
    // `rim` in scene points; the layer is made here (running) unless one is given.
    explicit BasketWorld(const dk::Vec2& rim, dk::Node* foreground = nullptr)
        : rim(rim), world(b2Vec2(0.0f, -9.8f)), layer(dk::retained(foreground ? foreground : dk::Node::create())) {
        dk::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        context->model.ptm = static_cast<float>(kPtm);
        game->setContext(context);
        ownsLayer = foreground == nullptr;
        if (ownsLayer) layer->onEnter();
        controller.setGame(game);
        controller.setForegroundLayer(layer);
    }

    ~BasketWorld() {
        hoop.reset();
        if (ownsLayer) {
            layer->onExit();
            layer->cleanup();
        }
        layer = nullptr;
    }

    void setMotion(const Motion& m) {
        auto& f = context->model.field;
        f.hoopInMotion = true;
        f.timeH = m.timeH;
        f.timeV = m.timeV;
        f.delay = m.delay;
        f.maxIncreaseX = m.maxX;
        f.maxIncreaseY = m.maxY;
    }

    void addEdge(const std::string& key, const dk::Vec2& a, const dk::Vec2& b) {
        auto e = std::make_shared<XJWorldEdge>();
        e->setStart(a);
        e->setEnd(b);
        e->setKey(key);
        ASSERT_NE(e->createBody(&world, float(kPtm)), nullptr);
        game->addEdge(e);
    }

    void addSensor(const std::string& name, const dk::Vec2& a, const dk::Vec2& b) {
        auto s = std::make_shared<XJWorldSensor>();
        s->setStart(a);
        s->setEnd(b);
        s->setName(name);
        ASSERT_NE(XJUtilities::createSensorBody(*s, &world, float(kPtm)), nullptr);
        game->addSensor(s);
    }

    // The basket's six bodies around the rim, leaving out `without`, and the net below it.
    void buildBasket(const std::string& without = "") {
        if (without != "EBackboard") addEdge("EBackboard", rim + dk::Vec2(-78, -30), rim + dk::Vec2(-78, 125));
        if (without != "EBasketHoop") addEdge("EBasketHoop", rim + dk::Vec2(-78, 0), rim + dk::Vec2(-70, 0));
        if (without != "SBBasketHoop") {
            auto body = std::make_shared<XJWorldStaticBody>();
            XJShapeModel shape;
            shape.radius = 4.0f;
            body->setShape(shape);
            body->setPosition(rim);
            body->setKey("SBBasketHoop");
            ASSERT_NE(body->createBody(&world, kPtm), nullptr);
            game->addStaticBody(body);
        }
        if (without != "SBasketS01") addSensor("SBasketS01", rim + dk::Vec2(-70, 0), rim + dk::Vec2(-4, 0));
        if (without != "SBasketS02") addSensor("SBasketS02", rim + dk::Vec2(-66, -30), rim + dk::Vec2(-10, -30));
        if (without != "SForbidden") addSensor("SForbidden", rim + dk::Vec2(-70, -60), rim + dk::Vec2(-4, -60));
        net = XJNet::create();
        ASSERT_TRUE(net->init(dk::Vec2((rim.x / kPtm - 0.33f) * kPtm, rim.y), &world, kPtm));
        controller.setNet(net);
    }

    // The basket, the structure's parts handed over, then the controller's set-up.
    void start(const Motion& m, const std::vector<XJBasketPart>& parts) {
        setMotion(m);
        buildBasket();
        hoop = std::make_unique<XJHoopInMotionController>();
        hoop->setController(&controller);
        hoop->setStructureParts(parts);
        hoop->init();
        for (const auto& b : hoop->getBodies()) startOf.push_back(at(b.body));
    }

    // One frame as the match runs it: actions in the scheduler's update, the step, then the hoop.
    void frame() {
        dk::Director::getInstance()->getScheduler()->update(kDt);
        world.Step(kDt, 10, 10);
        hoop->update();
        t += kDt;
    }
    void run(float seconds) {
        const int n = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < n; ++i) frame();
    }

    dk::Vec2 displacement() const { return hoop->getMotionNode()->getPosition() - hoop->getStartPosition(); }

    dk::Vec2 rim;
    b2World world;
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    std::shared_ptr<XJGame> game = std::make_shared<XJGame>();
    dk::RefPtr<XJNet> net;
    XJGameController controller;
    dk::RefPtr<dk::Node> layer;
    bool ownsLayer = true;
    std::unique_ptr<XJHoopInMotionController> hoop;
    std::vector<b2Vec2> startOf;
    float t = 0.0f;
};

}  // namespace hooptest
