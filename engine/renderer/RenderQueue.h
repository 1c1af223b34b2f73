#pragma once
// One render queue: five lists of commands drawn in a fixed order, and the GL depth and cull state
// that drawing the queue must leave as it found it.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dk {

class RenderCommand;

class RenderQueue {
public:
    enum Group {
        NEGATIVE_Z = 0,  // global order < 0
        OPAQUE_3D = 1,  // global order 0, 3D, opaque
        TRANSPARENT_3D = 2,  // global order 0, 3D, transparent
        ZERO_Z = 3,  // global order 0, 2D
        POSITIVE_Z = 4,  // global order > 0
        QUEUE_COUNT = 5,
    };

    // The list a command goes to, by its global order, whether it is 3D and whether it is transparent.
    static Group groupOf(const RenderCommand* command);
    // Not retained: the command belongs to the node that queued it and must outlive the frame.
    // `staged` is the renderer's record of vertices it staged for the command when queued (kept
    // beside the zero list only, whose order is never changed; -1 for none).
    void add(RenderCommand* command, std::int32_t staged = -1);
    // Stable: commands with equal keys keep the order in which they were added.
    void sort();
    // Empties every list; their capacity is kept for the next frame.
    void clear();

    std::size_t size() const;
    const std::vector<RenderCommand*>& getSubQueue(Group group) const { return _commands[group]; }
    std::size_t getSubQueueSize(Group group) const { return _commands[group].size(); }
    // One entry for each command of the zero list: its staged record, or -1.
    const std::vector<std::int32_t>& getZeroStaged() const { return _zeroStaged; }

    void saveGLState();
    void restoreGLState();

private:
    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    std::vector<std::int32_t> _zeroStaged;
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
};

}  // namespace dk
