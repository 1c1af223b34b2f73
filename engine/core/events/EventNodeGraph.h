#pragma once
// What the event dispatcher needs of the scene graph: the running scene, each node's children, z
// orders and camera mask (to order listeners by their nodes), and the running scene's cameras (to
// offer touches camera by camera). The scene layer provides it and the director installs it, so the
// dispatcher orders listeners without including the scene.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace dk {

class Node;

class EventNodeGraph {
public:
    // The graph the dispatcher asks, or null before the director installs one.
    static const EventNodeGraph* get();
    static void set(const EventNodeGraph* graph);

    // The running scene, or null.
    virtual Node* getRunningRoot() const = 0;
    virtual void sortChildren(Node* node) const = 0;
    virtual std::size_t getChildCount(Node* node) const = 0;
    virtual Node* getChildAt(Node* node, std::size_t index) const = 0;
    virtual int getLocalZOrder(Node* node) const = 0;
    virtual float getGlobalZOrder(Node* node) const = 0;
    virtual std::uint16_t getCameraMask(Node* node) const = 0;
    // Offers each visible camera of the running scene, the one drawn last first, by its flag and with
    // it visiting, until `offer` returns true; false when none did (or no scene runs).
    virtual bool offerToCameras(const std::function<bool(std::uint16_t cameraFlag)>& offer) const = 0;

protected:
    // Never deleted through this interface; a trivial destructor lets the scene keep one as a static.
    ~EventNodeGraph() = default;
};

}  // namespace dk
