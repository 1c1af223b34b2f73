#pragma once
// The OES entry points the engine calls, resolved at run time from the current GL context.

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace dk {

// A member is null whenever its feature is unsupported: callers branch on
// Configuration::supportsShareableVAO / supportsMapBuffer and never call a null pointer.
struct GLExtensions {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArraysOES = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArrayOES = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArraysOES = nullptr;
    PFNGLMAPBUFFEROESPROC mapBufferOES = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBufferOES = nullptr;
};

}  // namespace dk
