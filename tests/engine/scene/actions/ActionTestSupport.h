#pragma once
// Helpers for the action tests: actions that write what is done to them into a shared log, a node
// that reports its destruction, and a fixture that steps the director's scheduler, which runs the
// action manager before any other per-frame update.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/actions/ActionInstant.h"
#include "engine/scene/actions/ActionInterval.h"
#include "engine/scene/actions/ActionManager.h"
#include "tests/engine/scene/NodeTestSupport.h"

namespace dk::test {

using Log = std::vector<std::string>;

inline std::string formatProgress(float t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(t));
    return text;
}

// An interval action that records start, update(t) and stop as "name start", "name 0.25",
// "name stop". An optional hook runs inside each update.
class RecordingAction : public ActionInterval {
public:
    static RecordingAction* create(float duration, Log* log, const std::string& name = "a") {
        auto* action = new RecordingAction(log, name);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }

    RecordingAction* clone() const override { return create(_duration, _log, _name); }
    RecordingAction* reverse() const override { return create(_duration, _log, _name + "'"); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        _log->push_back(_name + " start");
    }
    void stop() override {
        _log->push_back(_name + " stop");
        ActionInterval::stop();
    }
    void update(float t) override {
        _log->push_back(_name + " " + formatProgress(t));
        if (onUpdate) onUpdate(t);
    }

    std::function<void(float)> onUpdate;

private:
    RecordingAction(Log* log, std::string name) : _log(log), _name(std::move(name)) {}
    Log* _log;
    std::string _name;
};

// The same for an instant action.
class RecordingInstant : public ActionInstant {
public:
    static RecordingInstant* create(Log* log, const std::string& name = "i") {
        auto* action = new RecordingInstant(log, name);
        action->autorelease();
        return action;
    }

    RecordingInstant* clone() const override { return create(_log, _name); }
    void startWithTarget(Node* target) override {
        ActionInstant::startWithTarget(target);
        _log->push_back(_name + " start");
    }
    void stop() override {
        _log->push_back(_name + " stop");
        ActionInstant::stop();
    }
    void update(float t) override { _log->push_back(_name + " " + formatProgress(t)); }

private:
    RecordingInstant(Log* log, std::string name) : _log(log), _name(std::move(name)) {}
    Log* _log;
    std::string _name;
};

// A node that sets a flag when it is destroyed.
class DestructionProbe : public Node {
public:
    explicit DestructionProbe(bool* destroyed) : _destroyed(destroyed) {}
    ~DestructionProbe() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

class ActionTest : public SceneGraphTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void TearDown() override {
        drainPool();
        manager()->update(0.0f);  // lets go of nodes the test no longer holds
        SceneGraphTest::TearDown();
    }

    static Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
    static ActionManager* manager() { return Director::getInstance()->getActionManager(); }
    static void frame(float dt = kFrame) { scheduler()->update(dt); }

    // A node that is running, as if in the running scene.
    static Node* runningNode() {
        Node* node = Node::create();
        node->onEnter();
        return node;
    }

    Log log;
};

}  // namespace dk::test
