// The aiming preview drawn for real: the dotted path from the release point up to the apex in white,
// the target marker at the apex, and a cleared path that leaves only the marker. The frame is
// written as trail.png.
#include "game/match/effects/XJTrail.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/match/effects/TargetActor.h"
#include "game/match/world/XJGameContext.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/game/match/GameplaySheet.h"

namespace {

using dk::test::Frame;
using dk::test::RGBA;

bool white(const RGBA& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool black(const RGBA& c) { return c.r < 20 && c.g < 20 && c.b < 20; }
bool targetRed(const RGBA& c) { return c.r > 200 && c.g < 150 && c.b < 120; }

class XJTrailGL : public dk::test::SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        sheet = std::make_unique<matchtest::ScopedGameplaySheet>();
        ASSERT_TRUE(sheet->has(TargetActor::kTargetFrame));
        context->model.ptm = 113.0f;
        context->model.field.gravity = -9.8f;
    }

    void TearDown() override {
        trail.reset();
        sheet.reset();
        SceneFrameTest::TearDown();
    }

    std::unique_ptr<matchtest::ScopedGameplaySheet> sheet;
    std::shared_ptr<XJGameContext> context = std::make_shared<XJGameContext>();
    dk::RefPtr<XJTrail> trail;
};

TEST_F(XJTrailGL, ThePathRisesInWhiteToTheMarker) {
    const dk::Vec2 release(300.0f, 150.0f);
    const dk::Vec2 apex(865.0f, 602.0f);  // 5 m across, 4 m up

    dk::Scene* scene = dk::Scene::create();
    trail = XJTrail::create();
    ASSERT_NE(trail, nullptr);
    trail->setContext(context);
    trail->setPosition(release);  // the trail sits at the ball
    scene->addChild(trail.get());
    TargetActor* marker = TargetActor::create();
    ASSERT_NE(marker, nullptr);
    marker->setPosition(apex);
    scene->addChild(marker);

    trail->update(apex, release);
    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("trail.png"));

    // Every sampled point, and the middle of every segment, is on the white line.
    const auto& points = trail->getPoints();
    ASSERT_GE(points.size(), 3u);
    for (std::size_t i = 2; i < points.size(); ++i) {
        const dk::Vec2 a = release + points[i - 1];
        const dk::Vec2 mid = release + (points[i - 1] + points[i]) * 0.5f;
        for (const dk::Vec2& p : {a, mid}) {
            if (p.distance(apex) < 10.0f) continue;  // under the marker
            const RGBA c = frame.at(static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f));
            EXPECT_TRUE(white(c)) << "(" << p.x << ", " << p.y << ") is " << c;
        }
    }
    // Away from the path: nothing.
    for (const dk::Vec2& p : {dk::Vec2(300.0f, 450.0f), dk::Vec2(700.0f, 300.0f), dk::Vec2(1200.0f, 602.0f)}) {
        EXPECT_TRUE(black(frame.at(static_cast<int>(p.x), static_cast<int>(p.y)))) << p.x << ", " << p.y;
    }
    // The marker's red centre sits on the apex.
    EXPECT_TRUE(targetRed(frame.at(865, 602))) << frame.at(865, 602);

    // Cleared: the path is gone, the marker stays.
    const std::vector<dk::Vec2> drawn = points;
    trail->clear();
    const Frame& cleared = nextFrame();
    for (const dk::Vec2& p : {release + drawn[2], release + drawn[6]}) {
        EXPECT_TRUE(black(cleared.at(static_cast<int>(p.x + 0.5f), static_cast<int>(p.y + 0.5f))))
            << p.x << ", " << p.y;
    }
    EXPECT_TRUE(targetRed(cleared.at(865, 602)));
}

}  // namespace
