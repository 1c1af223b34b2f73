#pragma once
// Registry of linked programs by key. The first use compiles and links the engine's 34 built-in
// programs; the lit ones are rebuilt (in the same objects) whenever the configuration file has been
// loaded, since the light counts are compiled into them. GL thread only.

#include <string>
#include <unordered_map>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace dk {

class EventDispatcher;
class EventListenerCustom;
class GLProgram;

class GLProgramCache : public Ref {
public:
    // The built-in programs, numbered in the order they are built.
    enum BuiltinType {
        kShaderType_PositionTextureColor = 0,
        kShaderType_PositionTextureColor_noMVP,
        kShaderType_PositionTextureColorAlphaTest,
        kShaderType_PositionTextureColorAlphaTestNoMV,
        kShaderType_PositionColor,
        kShaderType_PositionColorTextureAsPointsize,
        kShaderType_PositionColor_noMVP,
        kShaderType_PositionTexture,
        kShaderType_PositionTexture_uColor,
        kShaderType_PositionTextureA8Color,
        kShaderType_Position_uColor,
        kShaderType_PositionLengthTexureColor,
        kShaderType_LabelDistanceFieldNormal,
        kShaderType_LabelDistanceFieldGlow,
        kShaderType_UIGrayScale,
        kShaderType_LabelNormal,
        kShaderType_LabelOutline,
        kShaderType_3DPosition,
        kShaderType_3DPositionTex,
        kShaderType_3DSkinPositionTex,
        kShaderType_3DPositionNormal,
        kShaderType_3DPositionNormalTex,
        kShaderType_3DSkinPositionNormalTex,
        kShaderType_3DPositionBumpedNormalTex,
        kShaderType_3DSkinPositionBumpedNormalTex,
        kShaderType_3DParticleTex,
        kShaderType_3DParticleColor,
        kShaderType_3DSkyBox,
        kShaderType_3DTerrain,
        kShaderType_CameraClear,
        kShaderType_ETC1ASPositionTextureColor,
        kShaderType_ETC1ASPositionTextureColor_noMVP,
        kShaderType_ETC1ASPositionTextureGray,
        kShaderType_ETC1ASPositionTextureGray_noMVP,
        kShaderType_MAX,
    };

    // The key under which a built-in type is stored; null outside 0 to 33.
    static const char* builtinKey(int type);

    // Built (with every built-in program) on first use.
    static GLProgramCache* getInstance();
    // Releases every program; the next getInstance builds them all again.
    static void destroyInstance();

    ~GLProgramCache() override;

    bool init();
    void loadBuiltinPrograms();
    // Compiles, links and locates the built-ins of one type into the given object.
    void loadBuiltinProgram(GLProgram* program, int type);
    // Rebuilds the five lit programs in place with the configured light counts.
    void reloadLightPrograms();

    // Null for a key with no program.
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores the program under the key (retained), releasing the one stored there before.
    void addGLProgram(GLProgram* program, const std::string& key);

    // The light-count defines of the lit programs, from the configuration.
    std::string getLightDefines() const;

private:
    GLProgramCache();

    std::unordered_map<std::string, RefPtr<GLProgram>> _programs;
    // Where the light-reload listener is registered, so the cache can take it away again.
    RefPtr<EventDispatcher> _dispatcher;
    RefPtr<EventListenerCustom> _configListener;

    static GLProgramCache* s_instance;
};

}  // namespace dk
