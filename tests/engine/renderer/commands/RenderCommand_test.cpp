#include "engine/renderer/commands/CustomCommand.h"

#include <gtest/gtest.h>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec3.h"
#include "engine/scene/Camera.h"

namespace dk {
namespace {

struct ProbeCommand : CustomCommand {
    void setDepth(float d) { _depth = d; }
};

TEST(RenderCommand, ConstructionDefaults) {
    CustomCommand cmd;
    EXPECT_EQ(cmd.getType(), RenderCommand::Type::CUSTOM);
    EXPECT_EQ(cmd.getGlobalOrder(), 0.0f);
    EXPECT_TRUE(cmd.isTransparent());
    EXPECT_FALSE(cmd.isSkipBatching());
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);
}

TEST(RenderCommand, InitWith3DFlagKeepsDepthWithoutCameraAndWithoutResets) {
    ProbeCommand cmd;
    cmd.setDepth(5.0f);
    cmd.init(2.0f, Mat4(), RenderCommand::DRAW_AS_3D);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 5.0f);
    EXPECT_EQ(cmd.getGlobalOrder(), 2.0f);

    // The order-only form leaves the 3D flag and depth alone.
    cmd.init(3.0f);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 5.0f);
    EXPECT_EQ(cmd.getGlobalOrder(), 3.0f);

    cmd.init(4.0f, Mat4(), 0);
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);
}

// The depth of a 3D command is the negated view-space z of its translation in the visiting camera.
TEST(RenderCommand, InitWith3DFlagTakesTheDepthFromTheVisitingCamera) {
    Camera* camera = Camera::create();
    ASSERT_NE(camera, nullptr);
    auto keepCamera = dk::retained(camera);
    camera->setPosition3D(Vec3(10.0f, 20.0f, 100.0f));
    Camera::setVisitingCamera(camera);

    Mat4 mv;
    mv.m[12] = 3.0f;
    mv.m[13] = 4.0f;
    mv.m[14] = -50.0f;
    ProbeCommand cmd;
    cmd.init(0.0f, mv, RenderCommand::DRAW_AS_3D | 1u);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_FLOAT_EQ(cmd.getDepth(), 150.0f);

    // Other flags alone make a 2D command with depth 0, camera or not.
    cmd.init(0.0f, mv, 1u | 2u);
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);

    Camera::setVisitingCamera(nullptr);
}

TEST(CustomCommand, ExecuteRunsTheCallbackOnlyWhenSet) {
    CustomCommand cmd;
    cmd.execute();  // no callback: nothing happens
    int calls = 0;
    cmd.func = [&] { ++calls; };
    cmd.execute();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace dk
