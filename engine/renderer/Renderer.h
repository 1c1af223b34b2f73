#pragma once
// The command renderer. Placeholder: queues with the group stack, custom commands run in global
// order, the frame clear, the depth-test switch and the draw counters. Batching of triangles,
// 3D ordering and GL buffers arrive with the full renderer.

#include <cstdint>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Size.h"

namespace dk {

class GroupCommandManager;
class Node;
class RenderCommand;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Called each time the director receives a GL view.
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // Queues the command on the render queue on top of the group stack (0: the main queue).
    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueue);
    void pushGroup(int renderQueueID);
    void popGroup();
    int createRenderQueue();
    int getRenderQueueCount() const { return static_cast<int>(_renderGroups.size()); }
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Runs the queued commands of the main queue in global order (stable) and empties every queue.
    void render();

    // Whether a node of that size under that transform can be on screen. The stand-in culls nothing.
    bool checkVisibility(const Mat4& /*transform*/, const Size& /*size*/) { return true; }

    // Clears colour and depth to the clear colour with depth writes enabled only for the clear.
    void clear();
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }
    const Color4F& getClearColor() const { return _clearColor; }

    std::int64_t getDrawnBatches() const { return _drawnBatches; }
    std::int64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(std::int64_t number) { _drawnBatches += number; }
    void addDrawnVertices(std::int64_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    // Which nodes asked to draw, in order, for traversal tests that queue no commands.
    void recordDraw(const Node* node) { _draws.push_back(node); }
    const std::vector<const Node*>& getRecordedDraws() const { return _draws; }
    void clearRecordedDraws() { _draws.clear(); }

private:
    void processCommand(RenderCommand* command);

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    GroupCommandManager* _groupCommandManager = nullptr;
    std::vector<int> _commandGroupStack;
    std::vector<std::vector<RenderCommand*>> _renderGroups;
    bool _glViewAssigned = false;
    std::int64_t _drawnBatches = 0;
    std::int64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    std::vector<const Node*> _draws;
};

}  // namespace dk
