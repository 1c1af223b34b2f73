/*
 * Tests the render-command base through CustomCommand. They check the values right after
 * construction, how the three-argument init treats depth with and without the 3D flag, that the
 * order-only init keeps flag and depth, and that execute calls func only when one is set.
 */
#include "engine/renderer/CustomCommand.h"

#include <gtest/gtest.h>

namespace dk {
namespace {

// The subclass exists only to reach the protected _depth, so a depth can be planted before init.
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
    cmd.init(2.0f, Mat4(), RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 5.0f);
    EXPECT_EQ(cmd.getGlobalOrder(), 2.0f);

    // The order-only form leaves the 3D flag and depth alone.
    cmd.init(3.0f);
    EXPECT_TRUE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 5.0f);
    EXPECT_EQ(cmd.getGlobalOrder(), 3.0f);

    // The full init without FLAGS_RENDER_AS_3D clears the 3D flag and puts depth back to 0.
    cmd.init(4.0f, Mat4(), 0);
    EXPECT_FALSE(cmd.is3D());
    EXPECT_EQ(cmd.getDepth(), 0.0f);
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
