/*
 * Builds and holds the engine's built-in GL programs, keyed by name. The first getInstance
 * compiles every row of kBuiltins into a fresh GLProgram and registers a "config_file_loaded"
 * listener that rebuilds the five lit programs in the same objects. Lit rows get light-count
 * defines from the Configuration prepended to both stages, plus the normal-mapping define for
 * bumped rows. Programs are held by RefPtr in _programs: addGLProgram replaces entries and
 * getGLProgram lends them without retaining.
 */
#include "engine/renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"

namespace dk {

// Null until the first getInstance; destroyInstance sets it back to null before releasing the
// cache.
GLProgramCache* GLProgramCache::s_instance = nullptr;

namespace {

// Appended after the light defines for normal-mapped rows; the leading newline keeps it off the
// previous define's line.
const char* const kNormalMapDefine = "\n#define USE_NORMAL_MAPPING 1 \n";

// One row per built-in type; lit rows get the light-count prefix on both stages.
struct BuiltinProgram {
    const char* key;
    const char* const* vertex;  // the stage constants are read at build time, not at start-up
    const char* const* fragment;
    bool lit;
    bool normalMapped;
};

// Indexed by BuiltinType, so row order must match the enum exactly; several rows share a stage,
// such as positionTextureColorVert.
const BuiltinProgram kBuiltins[GLProgramCache::kShaderType_MAX] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &shaders::positionTextureColorVert,
     &shaders::positionTextureColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColorNoMVPVert,
     &shaders::positionTextureColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &shaders::positionTextureColorVert,
     &shaders::positionTextureColorAlphaTestFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &shaders::positionTextureColorNoMVPVert,
     &shaders::positionTextureColorAlphaTestFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR, &shaders::positionColorVert, &shaders::positionColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &shaders::positionColorTexAsPointsizeVert,
     &shaders::positionColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &shaders::positionTextureColorNoMVPVert, &shaders::positionColorFrag,
     false, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE, &shaders::positionTextureVert, &shaders::positionTextureFrag, false,
     false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &shaders::positionTextureVert,
     &shaders::positionTextureUColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &shaders::positionTextureColorVert,
     &shaders::positionTextureA8ColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_U_COLOR, &shaders::positionUColorVert, &shaders::positionColorFrag, false, false},
    {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &shaders::positionLengthTextureColorVert,
     &shaders::positionLengthTextureColorFrag, false, false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &shaders::positionTextureColorVert,
     &shaders::labelDistanceFieldNormalFrag, false, false},
    {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &shaders::positionTextureColorVert,
     &shaders::labelDistanceFieldGlowFrag, false, false},
    {GLProgram::SHADER_UI_GRAY_SCALE, &shaders::positionTextureColorNoMVPVert, &shaders::grayScaleFrag, false, false},
    {GLProgram::SHADER_NAME_LABEL_NORMAL, &shaders::positionTextureColorVert, &shaders::labelNormalFrag, false, false},
    {GLProgram::SHADER_NAME_LABEL_OUTLINE, &shaders::positionTextureColorVert, &shaders::labelOutlineFrag, false,
     false},
    {GLProgram::SHADER_3D_POSITION, &shaders::position3DTextureVert, &shaders::colorFrag3D, false, false},
    {GLProgram::SHADER_3D_POSITION_TEXTURE, &shaders::position3DTextureVert, &shaders::colorTextureFrag3D, false,
     false},
    {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &shaders::skinPositionTextureVert, &shaders::colorTextureFrag3D, false,
     false},
    {GLProgram::SHADER_3D_POSITION_NORMAL, &shaders::positionNormalTextureVert, &shaders::colorNormalFrag, true, false},
    {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &shaders::positionNormalTextureVert,
     &shaders::colorNormalTextureFrag, true, false},
    {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &shaders::skinPositionNormalTextureVert,
     &shaders::colorNormalTextureFrag, true, false},
    {GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, &shaders::positionNormalTextureVert,
     &shaders::colorNormalTextureFrag, true, true},
    {GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, &shaders::skinPositionNormalTextureVert,
     &shaders::colorNormalTextureFrag, true, true},
    {GLProgram::SHADER_3D_PARTICLE_TEXTURE, &shaders::particle3DVert, &shaders::particleTextureFrag, false, false},
    {GLProgram::SHADER_3D_PARTICLE_COLOR, &shaders::particle3DVert, &shaders::particleColorFrag, false, false},
    {GLProgram::SHADER_3D_SKYBOX, &shaders::skyboxVert, &shaders::skyboxFrag, false, false},
    {GLProgram::SHADER_3D_TERRAIN, &shaders::terrainVert, &shaders::terrainFrag, false, false},
    {GLProgram::SHADER_CAMERA_CLEAR, &shaders::cameraClearVert, &shaders::cameraClearFrag, false, false},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, &shaders::positionTextureColorVert,
     &shaders::separateAlphaFrag, false, false},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColorNoMVPVert,
     &shaders::separateAlphaFrag, false, false},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, &shaders::positionTextureColorVert,
     &shaders::separateAlphaGrayFrag, false, false},
    {GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, &shaders::positionTextureColorNoMVPVert,
     &shaders::separateAlphaGrayFrag, false, false},
};

// Exactly the rows of kBuiltins whose lit flag is true; reloadLightPrograms walks only this list,
// so it must be kept in step with those flags.
const int kLightTypes[] = {
    GLProgramCache::kShaderType_3DPositionNormal,
    GLProgramCache::kShaderType_3DPositionNormalTex,
    GLProgramCache::kShaderType_3DSkinPositionNormalTex,
    GLProgramCache::kShaderType_3DPositionBumpedNormalTex,
    GLProgramCache::kShaderType_3DSkinPositionBumpedNormalTex,
};

}  // namespace

// Bounds-checked lookup: -1 or 34 gives null, 0 gives the position-texture-color key.
const char* GLProgramCache::builtinKey(int type) {
    if (type < 0 || type >= kShaderType_MAX) return nullptr;
    return kBuiltins[type].key;
}

// Lazily built; the first call compiles all 34 programs, so it needs the GL thread with a current
// context. If allocation fails it returns null, and the next call tries again.
GLProgramCache* GLProgramCache::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) GLProgramCache();
        if (s_instance) s_instance->init();
    }
    return s_instance;
}

// The static pointer is cleared before release, so a later getInstance builds a new cache instead
// of returning the released one.
void GLProgramCache::destroyInstance() {
    if (!s_instance) return;
    GLProgramCache* cache = s_instance;
    s_instance = nullptr;
    cache->release();
}

GLProgramCache::GLProgramCache() { _programs.max_load_factor(1.0f); }

GLProgramCache::~GLProgramCache() {
    // The listener calls back into this object: it must not outlive it.
    if (_dispatcher) _dispatcher->removeEventListener(_configListener);
}

// Programs are built before the listener exists, so the first build never waits on the event.
// _dispatcher is set only once the listener has been added, so the destructor removes only a
// registered listener. Always returns true.
bool GLProgramCache::init() {
    loadBuiltinPrograms();
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (dispatcher) {
        _configListener.reset(
            EventListenerCustom::create("config_file_loaded", [this](EventCustom*) { reloadLightPrograms(); }));
        if (_configListener) {
            _dispatcher.reset(dispatcher);
            _dispatcher->addListenerWithPriority(_configListener, -1);
        }
    }
    return true;
}

// A failed allocation skips that type, so getGLProgram returns null for its key.
void GLProgramCache::loadBuiltinPrograms() {
    for (int type = 0; type < kShaderType_MAX; ++type) {
        auto program = RefPtr<GLProgram>::adopt(new (std::nothrow) GLProgram());
        if (!program) continue;
        loadBuiltinProgram(program, type);
        _programs[kBuiltins[type].key] = std::move(program);
    }
}

// The order matters: sources first, then any attribute binding (it takes effect only at the next
// link), then link, then built-in lookup. Lit example: with 1 directional, 2 point and 0 spot
// lights, both stages start with the three MAX_*_LIGHT_NUM defines set to 1, 2 and 0.
void GLProgramCache::loadBuiltinProgram(GLProgram* program, int type) {
    if (!program || type < 0 || type >= kShaderType_MAX) return;
    const BuiltinProgram& builtin = kBuiltins[type];
    if (builtin.lit) {
        std::string prefix = getLightDefines();
        if (builtin.normalMapped) prefix += kNormalMapDefine;
        // Both stages get the same prefix, so the light array sizes agree between vertex and
        // fragment.
        const std::string vertex = prefix + *builtin.vertex;
        const std::string fragment = prefix + *builtin.fragment;
        program->initWithSource(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithSource(*builtin.vertex, *builtin.fragment);
    }
    // This program's vertex shader names its position attribute "aVertex", so it is bound to
    // location 0 here, before link.
    if (type == kShaderType_Position_uColor) program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
    program->link();
    // Leaves this program current in GL, so after a full build the last type built is current.
    program->updateBuiltinUniformLocations();
}

// Rebuilds whatever is stored under each lit key, including a program put there with addGLProgram.
// reset keeps the object, so pointers held elsewhere stay valid, but their built-in locations and
// uniform cache start over.
void GLProgramCache::reloadLightPrograms() {
    for (int type : kLightTypes) {
        GLProgram* program = getGLProgram(kBuiltins[type].key);
        if (!program) continue;
        program->reset();
        loadBuiltinProgram(program, type);
    }
}

// Borrowed pointer, valid while the entry stays in the map; an entry holding null also gives null.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) const {
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second.get();
}

// Passing the stored pointer again does nothing, so it is never released and then retained.
// Example: key "x" holds A; adding B erases A (releasing it) and stores B retained.
void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    auto it = _programs.find(key);
    if (it != _programs.end()) {
        if (it->second == program) return;
        _programs.erase(it);
    } else if (!program) {
        return;
    }
    // Reached with a null program only when the key already existed: the key then stays mapped to
    // an empty pointer, and getGLProgram returns null for it.
    _programs.emplace(key, RefPtr<GLProgram>(program));
}

// Without a Configuration every count is 0. The text is about 100 characters, so three ints fit in
// the 255-byte buffer.
std::string GLProgramCache::getLightDefines() const {
    auto* conf = Configuration::getInstance();
    const int directional = conf ? conf->getMaxDirectionalLights() : 0;
    const int point = conf ? conf->getMaxPointLights() : 0;
    const int spot = conf ? conf->getMaxSpotLights() : 0;
    char text[255];
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directional, point, spot);
    return text;
}

}  // namespace dk
