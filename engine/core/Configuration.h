#pragma once
// Process-wide registry of engine facts: the build keys, the GPU's description and its capabilities.

#include <functional>
#include <string>

#include "engine/core/GLExtensions.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"

namespace dk {

class EventCustom;

class Configuration : public Ref {
public:
    // Where gatherGPUInfo reads the GPU's description. The default reads the current GL context and
    // resolves entry points through SDL; tests hand in their own answers.
    struct GPUSource {
        std::function<const char*(GLenum name)> getString;
        std::function<GLint(GLenum name)> getInteger;
        std::function<void*(const char* name)> getProcAddress;
    };
    static GPUSource currentContext();

    // The one configuration, made on first call; borrowed (it lives until destroyInstance). Engine thread.
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    bool init();

    // Describes the GPU of the current GL context (or of the given source).
    void gatherGPUInfo();
    void gatherGPUInfo(const GPUSource& source);

    // The stored value, or a copy of the default. Returned by value so a temporary default never dangles.
    Value getValue(const std::string& key, const Value& defaultValue = Value()) const;
    // Description of the whole dictionary as one map value.
    std::string getInfo() const;

    // In pixels, per side.
    int getMaxTextureSize() const { return _maxTextureSize; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // ETC1 and S3TC data are always decoded in software, whatever the GPU lists.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    // True only when the extension is listed and all its entry points resolved.
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsMapBuffer() const { return _supportsOESMapBuffer; }
    int getMaxDirectionalLights() const { return _maxDirLightInShader; }
    int getMaxPointLights() const { return _maxPointLightInShader; }
    int getMaxSpotLights() const { return _maxSpotLightInShader; }

    // The resolved OES entry points; each is null while its feature is unsupported.
    const GLExtensions& getGLExtensions() const { return _glExtensions; }

private:
    Configuration();

    // Whole space-separated names only: a name that merely begins a listed one is absent.
    bool checkExtension(const char* name) const;

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy: the context's own string dies with the context.
    std::string _extensions;
    bool _hasExtensionList = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
    RefPtr<EventCustom> _loadedEvent;
    GLExtensions _glExtensions;

    static Configuration* s_sharedConfiguration;
};

}  // namespace dk
