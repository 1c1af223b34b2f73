// Laying out a subtree: every child with a layout component is refreshed once, each before its
// own children, in child order; children without one and deeper levels below them are skipped.
#include "engine/widgets/Helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/widgets/LayoutComponent.h"

namespace dk::test {
namespace {

using ui::Helper;
using ui::LayoutComponent;

// Notes its name each time it is resized: a refresh resizes its owner exactly once.
class RecordingNode : public Node {
public:
    static RecordingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new RecordingNode(log);
        node->setName(name);
        node->autorelease();
        return node;
    }
    void setContentSize(const Size& size) override {
        _log->push_back(getName());
        Node::setContentSize(size);
    }

private:
    explicit RecordingNode(std::vector<std::string>* log) : _log(log) {}
    std::vector<std::string>* _log;
};

TEST(Helper, EachComponentIsRefreshedOnceAndBeforeItsOwnChildren) {
    std::vector<std::string> log;
    {
        RefPtr<Node> root(Node::create());
        root->setContentSize(Size(300, 200));
        // a (with a1 and a2 below it), b without a component (its child b1 is not reached), c.
        const auto add = [&](Node* parent, const std::string& name, bool withComponent) {
            RecordingNode* node = RecordingNode::create(name, &log);
            parent->addChild(node);
            if (withComponent) {
                LayoutComponent* component = LayoutComponent::create();
                component->setUsingPercentContentSize(true);
                component->setPercentContentSize(Vec2(0.5f, 0.5f));
                node->addComponent(component);
            }
            return node;
        };
        Node* a = add(root, "a", true);
        add(a, "a1", true);
        add(a, "a2", true);
        Node* b = add(root, "b", false);
        add(b, "b1", true);
        add(root, "c", true);
        log.clear();

        Helper::doLayout(root);
        EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "a2", "c"}));
        EXPECT_EQ(a->getContentSize(), Size(150, 100));
        EXPECT_EQ(a->getChildByName("a1")->getContentSize(), Size(75, 50)) << "after its parent took its size";

        // Nothing to lay out below a leaf or a null node.
        log.clear();
        Helper::doLayout(root->getChildByName("c"));
        Helper::doLayout(nullptr);
        EXPECT_TRUE(log.empty());
    }
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
}  // namespace dk::test
