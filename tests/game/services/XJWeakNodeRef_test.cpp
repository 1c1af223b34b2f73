// A weak reference to a node answers the node while it lives and null once it is destroyed,
// however many references point at it; it never keeps the node alive.
#include "game/services/XJWeakNodeRef.h"

#include <gtest/gtest.h>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"

TEST(XJWeakNodeRef, AnswersNullOnceTheNodeIsDestroyed) {
    auto node = dk::retained(dk::Node::create());
    ASSERT_NE(node, nullptr);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();  // only our references stay
    const auto countBefore = node->getReferenceCount();
    XJWeakNodeRef<dk::Node> first(node.get());
    XJWeakNodeRef<dk::Node> second(node.get());
    EXPECT_EQ(node->getReferenceCount(), countBefore) << "not kept alive";
    EXPECT_EQ(first.get(), node.get());
    EXPECT_EQ(second.get(), node.get());

    // A node held only by its parent goes with it.
    auto parent = dk::retained(dk::Node::create());
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    parent->addChild(node.get());
    dk::Node* raw = node.get();
    node = nullptr;
    EXPECT_EQ(first.get(), raw);
    parent->removeAllChildren(true);
    parent = nullptr;
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_FALSE(first);
}

TEST(XJWeakNodeRef, EmptyAndResetReferencesAnswerNull) {
    XJWeakNodeRef<dk::Node> empty;
    EXPECT_EQ(empty.get(), nullptr);
    auto node = dk::retained(dk::Node::create());
    XJWeakNodeRef<dk::Node> ref(node.get());
    ref = nullptr;
    EXPECT_EQ(ref.get(), nullptr);
    ref.reset(node.get());
    EXPECT_TRUE(ref);
}
