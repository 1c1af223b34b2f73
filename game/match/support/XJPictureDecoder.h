#pragma once
// Decodes downloaded pictures on the engine's picture worker, so that no answer, however large or
// slow to decode, holds up a frame; the picture comes back on the engine thread. Engine thread only.
#include <functional>
#include <vector>

#include "engine/core/base/RefPtr.h"

namespace dk {
class Image;
}

class XJPictureDecoder {
public:
    // Runs on the worker: it may use only what it owns (its captures are copies) and thread-safe
    // readers, and returns the picture or null.
    using Decode = std::function<dk::RefPtr<dk::Image>(const std::vector<char>& bytes)>;

    // Hands the bytes to `decode` on the worker, then calls `done` on the engine thread, on a later
    // frame, with the picture (valid until the end of that frame unless retained) or null. Answers
    // come in the order asked. When the director goes first, its worker stops and `done` is never
    // called: whatever it captured is let go on the engine thread. With no director to post to, the
    // bytes are decoded and `done` called before this returns.
    static void decode(std::vector<char> bytes, Decode decode, std::function<void(dk::Image*)> done);
};
