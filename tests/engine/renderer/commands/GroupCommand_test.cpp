/*
 * Checks how group commands get render queue ids. The manager hands out nonzero ids, each new one
 * adding a queue to the renderer. Released ids are kept and the latest released is handed out
 * first, reusing its queue. A GroupCommand takes an id on construction and gives it back on
 * destruction, but only to the manager that issued it, and init leaves the id alone.
 */
#include "engine/renderer/commands/GroupCommand.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/GroupCommandManager.h"

namespace dk {
namespace {

TEST(GroupCommandManager, ReleasedIdsAreReusedLastFirst) {
    Renderer renderer;
    GroupCommandManager manager(&renderer);
    const int a = manager.acquireGroupId();
    const int b = manager.acquireGroupId();
    const int c = manager.acquireGroupId();
    // The renderer starts with the main queue only, so three new ids bring the count to four.
    EXPECT_EQ(renderer.getRenderQueueCount(), 4) << "the main queue and three new ones";
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    manager.releaseGroupId(a);
    manager.releaseGroupId(c);
    EXPECT_FALSE(manager.isInUse(c));
    // Release order was a then c, so c comes back first. Reusing both adds no queue; the next
    // acquire must add a fifth.
    EXPECT_EQ(manager.acquireGroupId(), c);
    EXPECT_EQ(manager.acquireGroupId(), a);
    EXPECT_TRUE(manager.isInUse(a));
    EXPECT_EQ(renderer.getRenderQueueCount(), 4);
    manager.acquireGroupId();
    EXPECT_EQ(renderer.getRenderQueueCount(), 5);
}

class GroupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Director::getInstance()->getRenderer();
        ASSERT_NE(renderer, nullptr);
    }
    Renderer* renderer = nullptr;
};

TEST_F(GroupCommandTest, NewCommandGetsTheIdOfADestroyedOne) {
    auto first = std::make_unique<GroupCommand>();
    auto second = std::make_unique<GroupCommand>();
    auto third = std::make_unique<GroupCommand>();
    EXPECT_EQ(second->getType(), RenderCommand::Type::GROUP);
    const int secondId = second->getRenderQueueID();
    EXPECT_NE(first->getRenderQueueID(), secondId);
    EXPECT_NE(third->getRenderQueueID(), secondId);
    // Destroying the second command frees its id, which the next command picks up.
    second.reset();
    GroupCommand fourth;
    EXPECT_EQ(fourth.getRenderQueueID(), secondId);
}

TEST_F(GroupCommandTest, ACommandOutlivingItsRendererLeavesTheNextRenderersIdsAlone) {
    auto old = std::make_unique<GroupCommand>();
    // The serial tells manager instances apart. Ending the director and running the main loop
    // replaces the renderer and its manager.
    const auto oldSerial = renderer->getGroupCommandManager()->getSerial();
    Director::getInstance()->end();
    Director::getInstance()->mainLoop();
    Renderer* fresh = Director::getInstance()->getRenderer();
    ASSERT_NE(fresh, nullptr);
    GroupCommandManager* manager = fresh->getGroupCommandManager();
    ASSERT_NE(manager->getSerial(), oldSerial) << "the director must have made a new renderer";

    GroupCommand current;
    // The old command's id may equal the new one's; giving it back here would let a second
    // command share the queue (and a group could end up drawing itself).
    old.reset();
    EXPECT_TRUE(manager->isInUse(current.getRenderQueueID()));
    GroupCommand next;
    EXPECT_NE(next.getRenderQueueID(), current.getRenderQueueID());
}

TEST_F(GroupCommandTest, ReinitialisingKeepsTheIdAndAddsNoQueue) {
    GroupCommand group;
    const int id = group.getRenderQueueID();
    const int queues = renderer->getRenderQueueCount();
    // Repeated init only updates the global order; no id is acquired, so the queue count stays the
    // same.
    for (int i = 0; i < 5; ++i) {
        group.init(float(i));
        EXPECT_EQ(group.getRenderQueueID(), id);
        EXPECT_EQ(group.getGlobalOrder(), float(i));
    }
    EXPECT_EQ(renderer->getRenderQueueCount(), queues);
}

}  // namespace
}  // namespace dk
