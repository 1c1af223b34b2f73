// The moving hoop on headless Box2D with a fixed frame time: the basket's bodies, the net's top row
// and the structure's sprites following the motion node, the engine events, pause, the rolling
// wheels, and a layout that lacks one of the basket's bodies.
#include "game/match/world/XJHoopInMotionController.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/Node.h"
#include "game/match/control/XJGameController.h"
#include "game/match/support/XJUtilities.h"
#include "game/match/world/XJGame.h"
#include "game/match/world/XJGameContext.h"
#include "game/match/world/XJMovBasketStruct.h"
#include "game/match/world/XJNet.h"
#include "game/match/world/XJWorldEdge.h"
#include "game/match/world/XJWorldSensor.h"
#include "game/match/world/XJWorldStaticBody.h"
#include "tests/game/match/MovingHoopRig.h"

namespace {

using namespace hooptest;

// The front rim point, in scene points (no visible origin without a GL view).
const dk::Vec2 kRim(1150.0f, 420.0f);

// A sprite-less part of a given width, placed in its parent.
dk::Node* partNode(dk::Node* parent, const dk::Vec2& position, float width = 10.0f) {
    // Gives the part a square content size of width by width and adds it to `parent`, so
    // `position` is in the parent's coordinates.
    dk::Node* n = dk::Node::create();
    n->setContentSize(dk::Size(width, width));
    n->setPosition(position);
    parent->addChild(n);
    return n;
}

// Fills in only the name and node of the part; every other field keeps its default.
XJBasketPart part(const std::string& name, dk::Node* node) {
    XJBasketPart p;
    p.name = name;
    p.node = node;
    return p;
}

// The basket with the classic structure's parts made by hand: hoop and half backboard on the
// layer, backboard and stand in the structure, wheels on the stand; a Jupiter-style shadow part.
class HoopRig : public BasketWorld {
public:
    HoopRig() : BasketWorld(kRim) {}

    // The hoop and the half backboard hang directly on the layer, while the backboard, stand and
    // shadow sit inside `structure`. The wheels are children of the stand, so their positions,
    // such as (25, 20), are stand-local.
    void buildParts() {
        structure = dk::Node::create();
        layer->addChild(structure);
        hoopNode = partNode(layer, kRim + dk::Vec2(-38, -5));
        backboard = partNode(structure, kRim + dk::Vec2(-150, 58));
        half = partNode(layer, kRim + dk::Vec2(-182, 60));
        stand = partNode(structure, dk::Vec2(kRim.x - 270, 278), 200.0f);
        wheel0 = partNode(stand, dk::Vec2(25, 20), 32.0f);
        wheel2 = partNode(stand, dk::Vec2(65, 36), 26.0f);
        shadow = partNode(structure, dk::Vec2(kRim.x - 38, 30), 240.0f);
        // The order matters: BWheel02 comes after BWheel00, so its width of 26 gives the radius 13
        // checked later, not the 16 that the 32-point wheel would give.
        parts = {part("BHoop", hoopNode),   part("BBackboard", backboard), part("BBackboardHalf", half),
                 part("BStructure", stand), part("BWheel00", wheel0),      part("BWheel02", wheel2),
                 part("BShadow", shadow)};
    }

    // Passing `false` starts the basket with an empty `parts` list. The `fresh` rigs and the
    // partless-field test rely on this.
    void start(const Motion& m, bool withParts = true) {
        if (withParts) buildParts();
        BasketWorld::start(m, parts);
    }

    dk::Node* structure = nullptr;
    dk::Node *hoopNode = nullptr, *backboard = nullptr, *half = nullptr, *stand = nullptr;
    dk::Node *wheel0 = nullptr, *wheel2 = nullptr, *shadow = nullptr;
    std::vector<XJBasketPart> parts;
};

// Mixing the rig into the gtest fixture lets tests call `start`, `frame` and `run` and read the
// rig's nodes directly.
class HoopInMotion : public ::testing::Test, public HoopRig {};

}  // namespace

TEST_F(HoopInMotion, InitCollectsTheBasketBodiesAndTheNetsTopRowInOrder) {
    start(Motion{});
    const auto& bodies = hoop->getBodies();
    // Six basket bodies in a fixed order are followed by the net's top row of six bodies. Only the
    // hoop's static body (1) and the net bodies (3) have a nonzero anchoring.
    const std::vector<std::pair<std::string, int>> expected = {
        {"EBackboard", 0}, {"EBasketHoop", 0}, {"SBBasketHoop", 1}, {"SBasketS01", 0},
        {"SBasketS02", 0}, {"SForbidden", 0},  {"NetBody00", 3},    {"NetBody01", 3},
        {"NetBody02", 3},  {"NetBody03", 3},   {"NetBody04", 3},    {"NetBody05", 3}};
    ASSERT_EQ(bodies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bodies[i].name, expected[i].first);
        EXPECT_EQ(bodies[i].anchoring, expected[i].second) << bodies[i].name;
    }
    // Entries 6 and 11 must be the first and last bodies of the net's row 0, which ties the
    // collected list to the net itself.
    EXPECT_EQ(bodies[6].body, net->getRows()[0][0]);
    EXPECT_EQ(bodies[11].body, net->getRows()[0][5]);
    EXPECT_EQ(hoop->getPtm(), kPtm);
    EXPECT_NEAR(hoop->getStartPosition().x, kRim.x, 1e-3);
    EXPECT_NEAR(hoop->getStartPosition().y, kRim.y, 1e-3);
    EXPECT_EQ(hoop->getMotionNode()->getParent(), layer);
    EXPECT_FLOAT_EQ(hoop->getWheelRadius(), 13.0f) << "the last wheel in the list sets the radius";
    // `init` alone does not start the motion; `initMotion` does.
    EXPECT_FALSE(hoop->isStarted());
    // Wheels keep a zero offset; the shadow is flagged.
    for (const auto& p : hoop->getParts()) {
        // Here `rfind` with position 0 tests whether the name starts with "BWheel".
        EXPECT_EQ(p.isWheel, p.name.rfind("BWheel", 0) == 0) << p.name;
        EXPECT_EQ(p.isShadow, p.name == "BShadow") << p.name;
        if (p.isWheel) {
            EXPECT_EQ(p.offset, dk::Vec2::ZERO);
        }
    }
}

TEST_F(HoopInMotion, BodiesAndSpritesFollowTheMotionNode) {
    start(Motion{});
    const dk::Vec2 hoopStart = hoopNode->getPosition();
    const dk::Vec2 halfStart = half->getPosition();
    const dk::Vec2 boardStart = backboard->getPosition();
    const dk::Vec2 standStart = stand->getPosition();
    const dk::Vec2 shadowStart = shadow->getPosition();
    hoop->initMotion();
    EXPECT_TRUE(hoop->isStarted());

    float maxDx = 0.0f, maxDy = 0.0f;
    // Over 600 frames, the default motion must keep the displacement within 0..140 horizontally
    // and 0..110 vertically, and by the end it must reach close to both maxima.
    for (int i = 0; i < 600; ++i) {
        frame();
        const dk::Vec2 d = displacement();
        ASSERT_GE(d.x, -1e-3f);
        ASSERT_LE(d.x, 140.0f + 1e-3f);
        ASSERT_GE(d.y, -1e-3f);
        ASSERT_LE(d.y, 110.0f + 1e-3f);
        maxDx = std::max(maxDx, d.x);
        maxDy = std::max(maxDy, d.y);
        // Frames 0, 37, 74 and so on get the full per-body and per-sprite checks; every frame gets
        // the bounds checks above.
        if (i % 37 != 0) continue;
        SCOPED_TRACE("t = " + std::to_string(t));
        // The displacement is converted from scene points to world metres by dividing by `kPtm`,
        // the same ratio the controller reports.
        const b2Vec2 dm(d.x / kPtm, d.y / kPtm);
        const auto& bodies = hoop->getBodies();
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            // Bodies built at the origin sit at the displacement; the others at their start plus it.
            const b2Vec2 expected = bodies[k].anchoring == 0 ? dm : startOf[k] + dm;
            EXPECT_NEAR(at(bodies[k].body).x, expected.x, 1e-4) << bodies[k].name;
            EXPECT_NEAR(at(bodies[k].body).y, expected.y, 1e-4) << bodies[k].name;
        }
        EXPECT_NEAR(hoopNode->getPositionX(), hoopStart.x + d.x, 1e-3);
        EXPECT_NEAR(hoopNode->getPositionY(), hoopStart.y + d.y, 1e-3);
        EXPECT_NEAR(half->getPositionX(), halfStart.x + d.x, 1e-3);
        EXPECT_NEAR(half->getPositionY(), halfStart.y + d.y, 1e-3);
        // Only the backboard's y is checked. Its x is compared nowhere in this loop.
        EXPECT_NEAR(backboard->getPositionY(), boardStart.y + d.y, 1e-3);
        EXPECT_NEAR(stand->getPositionX(), standStart.x + d.x, 1e-3);
        EXPECT_NEAR(shadow->getPositionX(), shadowStart.x + d.x, 1e-3);
        // Stand and shadow slide on the ground.
        EXPECT_EQ(stand->getPositionY(), standStart.y);
        EXPECT_EQ(shadow->getPositionY(), shadowStart.y);
        // The wheels stay where they are on the stand; only their angle changes.
        EXPECT_EQ(wheel0->getPosition(), dk::Vec2(25, 20));
    }
    EXPECT_NEAR(maxDx, 140.0f, 0.5f);
    EXPECT_NEAR(maxDy, 110.0f, 0.5f);
}

TEST_F(HoopInMotion, WithoutVerticalAmplitudeTheEngineEventsStillComeEveryPeriod) {
    std::vector<std::pair<std::string, float>> events;
    auto* dispatcher = dk::Director::getInstance()->getEventDispatcher();
    auto* on = dispatcher->addCustomListener(XJHoopInMotionController::kEngineOnEvent,
                                             [&](dk::EventCustom* e) { events.emplace_back(e->getEventName(), t); });
    auto* off = dispatcher->addCustomListener(XJHoopInMotionController::kEngineOffEvent,
                                              [&](dk::EventCustom* e) { events.emplace_back(e->getEventName(), t); });
    start(Motion{6.0f, 2.0f, 0.0f, 140.0f, 0.0f});
    // The hoop body's height is recorded before the motion starts, to show later that a zero
    // vertical amplitude leaves it unchanged.
    const float y0 = at(game->getStaticBody("SBBasketHoop")->getBody()).y;
    hoop->initMotion();
    run(5.0f);
    // The listeners capture `events` by reference, so they are removed before the vector goes out
    // of scope.
    dispatcher->removeEventListener(on);
    dispatcher->removeEventListener(off);

    // ON as each rise begins (0, 2, 4 s), OFF as each descent begins (1, 3 s); the event fires in
    // the scheduler update of the frame that reaches that time.
    const std::vector<std::pair<std::string, float>> expected = {{"GAMEPLAY_SPACE_ENGINE_ON", 0.0f},
                                                                 {"GAMEPLAY_SPACE_ENGINE_OFF", 1.0f},
                                                                 {"GAMEPLAY_SPACE_ENGINE_ON", 2.0f},
                                                                 {"GAMEPLAY_SPACE_ENGINE_OFF", 3.0f},
                                                                 {"GAMEPLAY_SPACE_ENGINE_ON", 4.0f}};
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, expected[i].first);
        // The tolerance of one and a half frames allows for the event landing in the frame that
        // crosses the scheduled time.
        EXPECT_NEAR(events[i].second, expected[i].second, 1.5f * kDt) << i;
    }
    EXPECT_FLOAT_EQ(at(game->getStaticBody("SBBasketHoop")->getBody()).y, y0) << "the basket moves only sideways";
    EXPECT_GT(displacement().x, 1.0f);
}

TEST_F(HoopInMotion, HorizontalPeriodIsTimeHPlusTwoDelays) {
    struct Case {
        float delay;
        float firstFrameMoves;  // does the basket move in the first 0.1 s?
    };
    // The float is used only as a flag: greater than zero means movement is expected within the
    // first 0.1 s.
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.5f, 0.0f}}) {
        SCOPED_TRACE(c.delay);
        // A separate rig per case, started without parts, keeps each timing run independent of the
        // fixture's own world.
        HoopRig fresh;
        fresh.start(Motion{2.0f, 4.0f, c.delay, 100.0f, 0.0f}, false);
        fresh.hoop->initMotion();
        // With a delay of 0.5 and a horizontal time of 2, the period is 2 + 2 × 0.5 = 3 s, so the
        // right end falls at 1.5 s and the return to the start at 3 s.
        const float period = 2.0f + 2.0f * c.delay;
        fresh.run(0.1f);
        if (c.firstFrameMoves > 0.0f) {
            EXPECT_GT(fresh.displacement().x, 0.0f) << "a continuous back-and-forth starts at once";
        } else {
            EXPECT_EQ(fresh.displacement().x, 0.0f) << "the first leg waits for its delay";
        }
        // The first 0.1 s has already run, so this step brings the total to exactly half a period.
        fresh.run(period / 2.0f - 0.1f);
        EXPECT_NEAR(fresh.displacement().x, 100.0f, 0.5f) << "right end at half the period";
        fresh.run(period / 2.0f);
        EXPECT_NEAR(fresh.displacement().x, 0.0f, 0.5f) << "back at the start after one period";
        fresh.run(period / 2.0f);
        EXPECT_NEAR(fresh.displacement().x, 100.0f, 0.5f);
    }
}

TEST_F(HoopInMotion, NothingMovesBeforeTheMotionStartsOrWhilePaused) {
    start(Motion{});
    const dk::Vec2 hoopStart = hoopNode->getPosition();
    // Before `initMotion`, a full second of frames must leave every body at its start, the hoop
    // sprite in place and the wheel unrotated.
    run(1.0f);
    for (std::size_t k = 0; k < hoop->getBodies().size(); ++k) {
        EXPECT_EQ(at(hoop->getBodies()[k].body), startOf[k]) << hoop->getBodies()[k].name;
    }
    EXPECT_EQ(hoopNode->getPosition(), hoopStart);
    EXPECT_EQ(wheel0->getRotation(), 0.0f);

    hoop->initMotion();
    run(1.3f);
    hoop->pauseMotion();
    const dk::Vec2 frozen = displacement();
    const b2Vec2 rim = at(game->getStaticBody("SBBasketHoop")->getBody());
    const dk::Vec2 hoopFrozen = hoopNode->getPosition();
    const float wheelFrozen = wheel0->getRotation();
    // Pausing after 1.3 s of motion must catch the basket off its start, so the equality checks
    // below would detect any drift.
    ASSERT_GT(frozen.y, 1.0f);
    run(2.0f);
    EXPECT_EQ(displacement(), frozen);
    EXPECT_EQ(at(game->getStaticBody("SBBasketHoop")->getBody()), rim);
    EXPECT_EQ(hoopNode->getPosition(), hoopFrozen);
    EXPECT_EQ(wheel0->getRotation(), wheelFrozen);

    // After resuming, the motion continues from the frozen point rather than staying put.
    hoop->resumeMotion();
    run(0.2f);
    EXPECT_NE(displacement(), frozen);
}

TEST_F(HoopInMotion, WheelsRollWithTheStandAndComeBackToTheirStartAngle) {
    start(Motion{2.0f, 4.0f, 0.0f, 100.0f, 50.0f});
    const float standStart = stand->getPositionX();
    // The wheel angle is the stand's x over the radius 13, converted to degrees. Because x is not
    // zero at the start, the start angle is not zero either.
    const float startAngle = standStart / 13.0f * 57.295779513082f;
    hoop->initMotion();
    // The first frame after the start only begins the movements: one period is 1 + 100 frames.
    for (int i = 0; i < 101; ++i) {
        frame();
        // The angle depends on the stand's x alone.
        ASSERT_NEAR(wheel2->getRotation(), stand->getPositionX() / 13.0f * 57.295779513082f, 1e-2);
        ASSERT_EQ(wheel0->getRotation(), wheel2->getRotation()) << "every wheel turns by the one radius";
        // After 51 frames, the first frame only started the movement and 50 frames cover half of
        // the 2 s horizontal time. The stand has slid the full 100 points, so the wheels have
        // turned a further 100 / 13 ≈ 7.69 rad, about 440.7°.
        if (i == 50) {
            // Half a period on: the stand has slid 100 points, the wheels turned 100 / r radians more.
            EXPECT_NEAR(wheel2->getRotation() - startAngle, 100.0f / 13.0f * 57.295779513082f, 0.5f);
        }
    }
    // One full period: the stand is back at its start x, and so are the wheels' angles.
    EXPECT_NEAR(stand->getPositionX(), standStart, 0.01f);
    EXPECT_NEAR(wheel2->getRotation(), startAngle, 0.05f);
}

TEST_F(HoopInMotion, OtherFieldTypesBuildNoPartsButTheBodiesStillMove) {
    // For field types 1, 3 and 7, `initBasket` creates no parts, adds no children and sets no
    // engine-on callback. It still records the field type.
    for (int type : {1, 3, 7}) {
        SCOPED_TRACE(type);
        XJMovBasketStruct* basket = XJMovBasketStruct::create();
        ASSERT_NE(basket, nullptr);
        dk::Vec2 position = kRim;
        basket->initBasket(position, layer, type, 30.0f);
        EXPECT_TRUE(basket->getParts().empty());
        EXPECT_EQ(basket->getChildCount(), 0u);
        EXPECT_EQ(basket->getFieldType(), type);
        EXPECT_FALSE(basket->engineOnCallback);
    }
    start(Motion{}, false);
    // Clearing the structure parts leaves only the physics bodies, which must still move with the
    // motion.
    hoop->setStructureParts({});
    hoop->initMotion();
    run(1.5f);
    EXPECT_GT(displacement().y, 1.0f);
    // In world metres, the hoop body's height is its start height plus the displacement: (420 +
    // d.y) / `kPtm`.
    EXPECT_NEAR(at(game->getStaticBody("SBBasketHoop")->getBody()).y, kRim.y / kPtm + displacement().y / kPtm, 1e-4);
}

TEST_F(HoopInMotion, ALayoutWithoutOneOfTheBasketBodiesIsAClearError) {
    // Each pass builds the basket without one of the six required bodies. Initialisation must then
    // throw an error that quotes the missing key in double quotes.
    for (const char* key : {"EBackboard", "EBasketHoop", "SBBasketHoop", "SBasketS01", "SBasketS02", "SForbidden"}) {
        SCOPED_TRACE(key);
        HoopRig fresh;
        fresh.setMotion(Motion{});
        fresh.buildBasket(key);
        XJHoopInMotionController h;
        // The controller is attached before `init`, which is where the basket bodies are
        // collected.
        h.setController(&fresh.controller);
        try {
            h.init();
            // `ADD_FAILURE` records the failure but lets the checks below run, so an `init` that
            // does not throw still gets its state inspected.
            ADD_FAILURE() << "no error";
        } catch (const XJMissingWorldElement& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + key + "\""), std::string::npos) << e.what();
        }
        // After the failed `init`, no bodies have been collected, there is no motion node and the
        // layer has no children. Calling `update` in that state must not fail.
        EXPECT_TRUE(h.getBodies().empty());
        EXPECT_EQ(h.getMotionNode(), nullptr);
        EXPECT_EQ(fresh.layer->getChildCount(), 0u) << "nothing was set up";
        h.update();  // still harmless
    }
}
