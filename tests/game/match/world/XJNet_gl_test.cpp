// The net drawn for real after it has settled: white strands between the bodies, nothing after
// destroy. The frame is written as net.png (the net scaled up six times to be seen).
#include "game/match/world/XJNet.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

constexpr int kPtm = 113;
constexpr float kScale = 6.0f;

bool white(const RGBA& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool black(const RGBA& c) { return c.r < 20 && c.g < 20 && c.b < 20; }

class XJNetGL : public dk::test::SceneFrameTest {
protected:
    void TearDown() override {
        net.reset();
        SceneFrameTest::TearDown();
    }

    // Where a point of the world lands on screen.
    static dk::Vec2 screen(const b2Vec2& metres) {
        return dk::Vec2(metres.x * kPtm * kScale, metres.y * kPtm * kScale);
    }

    b2World world{b2Vec2(0.0f, -9.8f)};
    dk::RefPtr<XJNet> net = XJNet::create();
};

TEST_F(XJNetGL, TheSettledNetShowsItsStrandsAndNothingAfterDestroy) {
    ASSERT_TRUE(net->init(dk::Vec2(100.0f, 110.0f), &world, kPtm));
    for (int i = 0; i < 150; ++i) world.Step(0.02f, 10, 10);
    net->setScale(kScale);
    dk::Scene* scene = dk::Scene::create();
    scene->addChild(net.get());
    net->update(0.02f);
    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("net.png"));

    // The middle of every drawn strand is white.
    int strands = 0;
    for (b2Joint* joint : net->getDrawnJoints()) {
        const dk::Vec2 mid =
            (screen(joint->GetBodyA()->GetPosition()) + screen(joint->GetBodyB()->GetPosition())) * 0.5f;
        const RGBA c = frame.at(static_cast<int>(mid.x + 0.5f), static_cast<int>(mid.y + 0.5f));
        EXPECT_TRUE(white(c)) << "(" << mid.x << ", " << mid.y << ") is " << c;
        ++strands;
    }
    EXPECT_EQ(strands, 60);
    // Away from the net: nothing.
    EXPECT_TRUE(black(frame.at(100, 700)));
    EXPECT_TRUE(black(frame.at(1400, 100)));

    const auto& rows = net->getRows();
    const dk::Vec2 side = (screen(rows[1][0]->GetPosition()) + screen(rows[2][0]->GetPosition())) * 0.5f;
    net->destroy();
    net->update(0.02f);
    const Frame& after = nextFrame();
    EXPECT_TRUE(black(after.at(static_cast<int>(side.x + 0.5f), static_cast<int>(side.y + 0.5f))));
}

}  // namespace
