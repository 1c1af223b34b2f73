/*
 * Builds the engine's one Configuration. getInstance creates it lazily and runs init, which stores
 * the build keys. gatherGPUInfo, called later with a live GL context or with a GPUSource from
 * tests, fills in the GL keys, the capability flags and the resolved OES entry points. Each GL
 * fact it gathers is kept twice: in a typed field for the getters and in _valueDict for getValue
 * and getInfo. Extension support comes from checkExtension over a copied extension string, so
 * gatherGPUInfo stores that string before its first check.
 */
#include "engine/core/Configuration.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <new>

#include "engine/core/base/Version.h"
#include "engine/core/events/EventCustom.h"

namespace dk {

namespace {
// The multisample limit; GL_MAX_SAMPLES_APPLE on the phones this engine first ran on.
constexpr GLenum kMaxSamples = 0x8D57;
}  // namespace

Configuration* Configuration::s_sharedConfiguration = nullptr;

// The loaded event is never dispatched: no configuration file is ever read.
Configuration::Configuration() {
    // With nothrow, a failed allocation leaves the event pointer null instead of throwing.
    _loadedEvent = RefPtr<EventCustom>::adopt(new (std::nothrow) EventCustom("config_file_loaded"));
}

Configuration::~Configuration() = default;

Configuration* Configuration::getInstance() {
    if (!s_sharedConfiguration) {
        auto* c = new (std::nothrow) Configuration();
        if (!c) return nullptr;
        // The pointer is published before init runs; init's result is not checked, and here it
        // always returns true.
        s_sharedConfiguration = c;
        c->init();
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance() {
    if (s_sharedConfiguration) {
        Configuration* c = s_sharedConfiguration;
        s_sharedConfiguration = nullptr;
        // Released rather than deleted: the object is reference counted, so an owner that retained
        // it keeps it alive after the shared pointer is cleared.
        c->release();
    }
}

bool Configuration::init() {
    // Assignment, not insertion, so calling init again overwrites these keys instead of failing.
    _valueDict["dk.engine.version"] = Value(getEngineVersion());
    _valueDict["dk.engine.compiled_with_profiler"] = Value(false);
    _valueDict["dk.engine.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["dk.engine.build_type"] = Value("RELEASE");
    return true;
}

Configuration::GPUSource Configuration::currentContext() {
    GPUSource s;
    // glGetString yields unsigned bytes, and may yield null when there is no usable context;
    // gatherGPUInfo turns that null into an empty string.
    s.getString = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    s.getInteger = [](GLenum name) {
        GLint v = 0;
        // v stays 0 when the query fails, so an unknown limit reads as 0.
        glGetIntegerv(name, &v);
        // A context without the queried limit raises GL_INVALID_ENUM; drop it so it is not
        // mistaken later for a fault of whoever checks the error next.
        glGetError();
        return v;
    };
    s.getProcAddress = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    return s;
}

void Configuration::gatherGPUInfo() { gatherGPUInfo(currentContext()); }

void Configuration::gatherGPUInfo(const GPUSource& source) {
    // Each helper tolerates a missing function in the source: a missing getString gives "", a
    // missing getInteger gives 0 and a missing getProcAddress gives null.
    auto text = [&](GLenum name) {
        const char* s = source.getString ? source.getString(name) : nullptr;
        return Value(s ? s : "");
    };
    auto integer = [&](GLenum name) { return source.getInteger ? int(source.getInteger(name)) : 0; };
    auto proc = [&](const char* name) { return source.getProcAddress ? source.getProcAddress(name) : nullptr; };

    _valueDict["gl.vendor"] = text(GL_VENDOR);
    _valueDict["gl.renderer"] = text(GL_RENDERER);
    _valueDict["gl.version"] = text(GL_VERSION);

    // Read raw, not through text(), so a null answer can be told from an empty list; with no list,
    // every checkExtension call returns false.
    const char* extensions = source.getString ? source.getString(GL_EXTENSIONS) : nullptr;
    _hasExtensionList = extensions != nullptr;
    _extensions = extensions ? extensions : "";

    _maxTextureSize = integer(GL_MAX_TEXTURE_SIZE);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = integer(kMaxSamples);
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = checkExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);
    _supportsS3TC = checkExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);
    _supportsATITC = checkExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);
    _supportsPVRTC = checkExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);
    // Set without asking the GPU.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(true);
    _supportsBGRA8888 = checkExtension("GL_IMG_texture_format_BGRA8888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);
    _supportsDiscardFramebuffer = checkExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);

    // A listed extension whose entry points do not all resolve is unsupported: nothing may call through null.
    _glExtensions = GLExtensions{};
    _supportsShareableVAO = false;
    if (checkExtension("GL_OES_vertex_array_object")) {
        // Resolved into a local first, so a partly resolved set never reaches _glExtensions.
        GLExtensions e;
        e.genVertexArraysOES = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(proc("glGenVertexArraysOES"));
        e.bindVertexArrayOES = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(proc("glBindVertexArrayOES"));
        e.deleteVertexArraysOES = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(proc("glDeleteVertexArraysOES"));
        if (e.genVertexArraysOES && e.bindVertexArrayOES && e.deleteVertexArraysOES) {
            _supportsShareableVAO = true;
            _glExtensions.genVertexArraysOES = e.genVertexArraysOES;
            _glExtensions.bindVertexArrayOES = e.bindVertexArrayOES;
            _glExtensions.deleteVertexArraysOES = e.deleteVertexArraysOES;
        }
    }
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);

    _supportsOESMapBuffer = false;
    if (checkExtension("GL_OES_mapbuffer")) {
        auto map = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(proc("glMapBufferOES"));
        auto unmap = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(proc("glUnmapBufferOES"));
        // Both pointers must resolve; with only one, mapping is reported as unsupported and both
        // stay null.
        if (map && unmap) {
            _supportsOESMapBuffer = true;
            _glExtensions.mapBufferOES = map;
            _glExtensions.unmapBufferOES = unmap;
        }
    }
    _valueDict["gl.supports_OES_map_buffer"] = Value(_supportsOESMapBuffer);

    _supportsOESDepth24 = checkExtension("GL_OES_depth24");
    _valueDict["gl.supports_OES_depth24"] = Value(_supportsOESDepth24);
    _supportsOESPackedDepthStencil = checkExtension("GL_OES_packed_depth_stencil");
    _valueDict["gl.supports_OES_packed_depth_stencil"] = Value(_supportsOESPackedDepthStencil);
}

bool Configuration::checkExtension(const char* name) const {
    // A null or empty name is never found.
    if (!_hasExtensionList || !name || !*name) return false;
    const std::size_t n = std::strlen(name);
    std::size_t pos = 0;
    // Example: in "GL_EXT_foo_bar GL_EXT_foo", the name GL_EXT_foo (n = 10) matches at 0 but is
    // followed by '_', so the search moves on and matches at 15, which follows a space and ends at
    // size 25, so the result is true.
    while ((pos = _extensions.find(name, pos)) != std::string::npos) {
        const bool startsWord = pos == 0 || _extensions[pos - 1] == ' ';
        const bool endsWord = pos + n == _extensions.size() || _extensions[pos + n] == ' ';
        if (startsWord && endsWord) return true;
        // One step on, not n, so a match that overlaps the rejected one is still found.
        pos += 1;
    }
    return false;
}

Value Configuration::getValue(const std::string& key, const Value& defaultValue) const {
    auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

// The whole dictionary is wrapped in a single Value so that one description covers every key.
std::string Configuration::getInfo() const { return Value(_valueDict).getDescription(); }

}  // namespace dk
