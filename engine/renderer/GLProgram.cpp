/*
 * Compiles and links GLSL ES programs and caches what the renderer needs to drive them: attribute
 * records, user uniform records, locations of the built-in DK_ uniforms and the last bytes sent to
 * each uniform location. Each stage is compiled from four strings: a precision line or caller
 * header, the built-in uniform declarations, the compile-time defines, then the source. The
 * standard attributes are bound to fixed indices before link. createWithSource runs
 * initWithSource, link and updateBuiltinUniformLocations in that order; setBuiltinUniforms then
 * fills the DK_ uniforms per draw, and every setter goes through a byte cache so an unchanged
 * value makes no GL call.
 */
#include "engine/renderer/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLStateCache.h"

namespace dk {

const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR = "#ShaderETC1ASPositionTextureColor";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP =
    "#ShaderETC1ASPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY = "#ShaderETC1ASPositionTextureGray";
const char* const GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP = "#ShaderETC1ASPositionTextureGray_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* const GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* const GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* const GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* const GLProgram::SHADER_UI_GRAY_SCALE = "ShaderUIGrayScale";
const char* const GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* const GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* const GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* const GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* const GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* const GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE = "Shader3DSkinPositionBumpedNormalTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* const GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* const GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* const GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* const GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";

const char* const GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "DK_AmbientColor";
const char* const GLProgram::UNIFORM_NAME_P_MATRIX = "DK_PMatrix";
const char* const GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX = "DK_MultiViewPMatrix";
const char* const GLProgram::UNIFORM_NAME_MV_MATRIX = "DK_MVMatrix";
const char* const GLProgram::UNIFORM_NAME_MVP_MATRIX = "DK_MVPMatrix";
const char* const GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX = "DK_MultiViewMVPMatrix";
const char* const GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "DK_NormalMatrix";
const char* const GLProgram::UNIFORM_NAME_TIME = "DK_Time";
const char* const GLProgram::UNIFORM_NAME_SIN_TIME = "DK_SinTime";
const char* const GLProgram::UNIFORM_NAME_COS_TIME = "DK_CosTime";
const char* const GLProgram::UNIFORM_NAME_RANDOM01 = "DK_Random01";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "DK_Texture0";
const char* const GLProgram::UNIFORM_NAME_SAMPLER1 = "DK_Texture1";
const char* const GLProgram::UNIFORM_NAME_SAMPLER2 = "DK_Texture2";
const char* const GLProgram::UNIFORM_NAME_SAMPLER3 = "DK_Texture3";
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "DK_alpha_value";

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* const GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* const GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* const GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

// Inserted into every stage after the first string, so sources use these names without declaring
// them; a uniform that a stage never reads is inactive, and GL reports location -1 for it.
const char* const GLProgram::SHADER_UNIFORMS =
    "uniform mat4 DK_PMatrix;\n"
    "uniform mat4 DK_MultiViewPMatrix[4];\n"
    "uniform mat4 DK_MVMatrix;\n"
    "uniform mat4 DK_MVPMatrix;\n"
    "uniform mat4 DK_MultiViewMVPMatrix[4];\n"
    "uniform mat3 DK_NormalMatrix;\n"
    "uniform vec4 DK_Time;\n"
    "uniform vec4 DK_SinTime;\n"
    "uniform vec4 DK_CosTime;\n"
    "uniform vec4 DK_Random01;\n"
    "uniform sampler2D DK_Texture0;\n"
    "uniform sampler2D DK_Texture1;\n"
    "uniform sampler2D DK_Texture2;\n"
    "uniform sampler2D DK_Texture3;\n"
    "//DK INCLUDES END\n"
    "\n";

namespace {

// The order must follow the UNIFORM_ indices, since updateBuiltinUniformLocations stores the
// location of entry i in _builtInUniforms[i] and later reads slots such as UNIFORM_P_MATRIX back
// by index.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    GLProgram::UNIFORM_NAME_AMBIENT_COLOR,      GLProgram::UNIFORM_NAME_P_MATRIX,
    GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX, GLProgram::UNIFORM_NAME_MV_MATRIX,
    GLProgram::UNIFORM_NAME_MVP_MATRIX,         GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX,
    GLProgram::UNIFORM_NAME_NORMAL_MATRIX,      GLProgram::UNIFORM_NAME_TIME,
    GLProgram::UNIFORM_NAME_SIN_TIME,           GLProgram::UNIFORM_NAME_COS_TIME,
    GLProgram::UNIFORM_NAME_RANDOM01,           GLProgram::UNIFORM_NAME_SAMPLER0,
    GLProgram::UNIFORM_NAME_SAMPLER1,           GLProgram::UNIFORM_NAME_SAMPLER2,
    GLProgram::UNIFORM_NAME_SAMPLER3,
};

// The attributes every link binds, at their own index.
const char* const kBoundAttributes[] = {
    GLProgram::ATTRIBUTE_NAME_POSITION,   GLProgram::ATTRIBUTE_NAME_COLOR,      GLProgram::ATTRIBUTE_NAME_TEX_COORD,
    GLProgram::ATTRIBUTE_NAME_TEX_COORD1, GLProgram::ATTRIBUTE_NAME_TEX_COORD2, GLProgram::ATTRIBUTE_NAME_TEX_COORD3,
    GLProgram::ATTRIBUTE_NAME_NORMAL,
};

// Used only when the caller gives no header; the fragment line is required because a GLSL ES
// fragment stage has no default float precision.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// "A;;B 2" -> "\n#define A\n#define B 2\n"; "" -> "".
std::string definesText(const std::string& defines) {
    if (defines.empty()) return {};
    std::string copy = defines;
    // The added final ';' makes the loop flush the last name too; in "A;;B 2" the empty run
    // between the two semicolons is dropped by the emptiness check.
    if (copy.back() != ';') copy.push_back(';');
    std::string out;
    std::string current;
    for (char c : copy) {
        if (c != ';') {
            current.push_back(c);
            continue;
        }
        if (!current.empty()) {
            out += "\n#define ";
            out += current;
            current.clear();
        }
    }
    // Ends the last #define so the source that follows starts on its own line.
    out.push_back('\n');
    return out;
}

// The info log of a shader or program; empty when GL has none.
std::string infoLog(GLuint object, bool shader) {
    GLint length = 0;
    if (shader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 or 1 means no log or only its terminator.
    if (length <= 1) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    if (shader)
        glGetShaderInfoLog(object, length, &written, text.data());
    else
        glGetProgramInfoLog(object, length, &written, text.data());
    // Keeps the count GL reports it wrote, which excludes the terminator; if that count is out of
    // range, only the terminator is dropped. Example: length 40 and written 39 give 39 characters.
    text.resize(static_cast<std::size_t>(written > 0 && written < length ? written : length - 1));
    return text;
}

}  // namespace

// Empty headers and defines: the default precision line and no #define lines.
GLProgram* GLProgram::createWithSource(const char* vertexSource, const char* fragmentSource) {
    return createWithSource(vertexSource, fragmentSource, std::string(), std::string());
}

GLProgram* GLProgram::createWithSource(const char* vertexSource, const char* fragmentSource,
                                       const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->initWithSource(vertexSource, fragmentSource, compileTimeHeaders, compileTimeDefines) ||
        !program->link()) {
        // A program that never linked is of no use to a caller: hand back nothing.
        program->release();
        return nullptr;
    }
    // Locations are only valid after a successful link; this call also binds the program through
    // use().
    program->updateBuiltinUniformLocations();
    program->autorelease();
    return program;
}

GLProgram::GLProgram() {
    // Allows one element per bucket on average before each of the three lookup tables rehashes.
    _userUniforms.max_load_factor(1.0f);
    _vertexAttribs.max_load_factor(1.0f);
    _uniformCache.max_load_factor(1.0f);
}

GLProgram::~GLProgram() {
    // Shaders are still held here only when link never ran or failed, since a successful link
    // deletes them.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    // Deleted through GLStateCache, the same cache that use() binds it through.
    if (_program) GLStateCache::deleteProgram(_program);
}

bool GLProgram::initWithSource(const char* vertexSource, const char* fragmentSource) {
    return initWithSource(vertexSource, fragmentSource, std::string(), std::string());
}

bool GLProgram::initWithSource(const char* vertexSource, const char* fragmentSource,
                               const std::string& compileTimeDefines) {
    return initWithSource(vertexSource, fragmentSource, std::string(), compileTimeDefines);
}

bool GLProgram::initWithSource(const char* vertexSource, const char* fragmentSource,
                               const std::string& compileTimeHeaders, const std::string& compileTimeDefines) {
    // The program object comes first so the attach calls have a target; the defines are expanded
    // once and shared by both stages.
    _program = glCreateProgram();
    const std::string defines = definesText(compileTimeDefines);
    _vertShader = _fragShader = 0;
    // A null source skips that stage, leaving its shader 0 so nothing is attached; a compile
    // failure returns at once and the other stage is not compiled.
    if (vertexSource && !compileShader(&_vertShader, GL_VERTEX_SHADER, vertexSource, compileTimeHeaders, defines)) {
        return false;
    }
    if (fragmentSource &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fragmentSource, compileTimeHeaders, defines)) {
        return false;
    }
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    // Cached values belong to whatever program was here before, so the cache starts empty.
    clearUniformCache();
    return true;
}

bool GLProgram::compileShader(GLuint* shader, GLenum type, const char* source, const std::string& header,
                              const std::string& defines) {
    if (!source) return false;
    // A non-empty caller header replaces the precision line entirely, so for fragment stages it
    // has to carry its own precision statement.
    const char* first = !header.empty() ? header.c_str()
        : type == GL_VERTEX_SHADER      ? kVertexPrecision
                                        : kFragmentPrecision;
    const GLchar* sources[4] = {first, SHADER_UNIFORMS, defines.c_str(), source};
    *shader = glCreateShader(type);
    // Null lengths make GL read each of the four strings up to its terminator; an empty defines
    // string adds nothing.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // The shader object stays in *shader after a failure, where the destructor deletes it.
    if (status == 0) {
        log("Failed to compile %s shader:\n%s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            infoLog(*shader, true).c_str());
        return false;
    }
    return status == GL_TRUE;
}

bool GLProgram::link() {
    // Bindings take effect only at link, so they come first: position gets index 0, colour 1, the
    // four texture coordinates 2 to 5 and normal 6. Blend weight, blend index, tangent and
    // binormal are not bound and get whatever index the linker picks.
    for (GLuint i = 0; i < sizeof kBoundAttributes / sizeof kBoundAttributes[0]; ++i) {
        glBindAttribLocation(_program, i, kBoundAttributes[i]);
    }
    glLinkProgram(_program);
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == 0) {
        log("Failed to link program %u:\n%s", _program, infoLog(_program, false).c_str());
        // A failed link leaves no GL program behind, and _program is 0.
        GLStateCache::deleteProgram(_program);
        _program = 0;
        return false;
    }
    // Active attributes and uniforms can only be queried from a linked program.
    parseVertexAttribs();
    parseUniforms();
    // A linked program no longer needs its shader objects, so they are deleted here.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    return status == GL_TRUE;
}

void GLProgram::parseVertexAttribs() {
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &count);
    if (count < 1) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength < 1) return;
    // One byte beyond what GL may write, forced to zero below, so the name is always terminated.
    std::vector<GLchar> buffer(static_cast<std::size_t>(maxLength) + 1, 0);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(_program, GLuint(i), maxLength, nullptr, &size, &type, buffer.data());
        buffer[static_cast<std::size_t>(maxLength)] = 0;
        VertexAttrib attrib;
        attrib.name = buffer.data();
        attrib.size = size;
        attrib.type = type;
        // Read back after link: for the bound names this equals their kBoundAttributes index, for
        // the rest it is the linker's choice.
        attrib.index = GLuint(glGetAttribLocation(_program, attrib.name.c_str()));
        // In place: program states hold pointers to these records across a rebuild.
        _vertexAttribs[attrib.name] = attrib;
    }
}

void GLProgram::parseUniforms() {
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    if (count < 1) return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength < 1) return;
    std::vector<GLchar> buffer(static_cast<std::size_t>(maxLength) + 1, 0);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, GLuint(i), maxLength, nullptr, &size, &type, buffer.data());
        buffer[static_cast<std::size_t>(maxLength)] = 0;
        std::string name = buffer.data();
        // DK_ names are the built-ins tracked in _builtInUniforms, so they get no user record.
        if (name.compare(0, 3, "DK_") == 0) continue;
        // GL may report an array as "weights[0]"; cutting at the last '[' stores it under
        // "weights", whose location is that of element 0.
        if (maxLength >= 4) {
            const auto bracket = name.rfind('[');
            if (bracket != std::string::npos) name.erase(bracket);
        }
        Uniform uniform;
        uniform.location = glGetUniformLocation(_program, name.c_str());
        // Discards any error the lookup left pending so it is not seen by a later, unrelated error
        // check.
        glGetError();
        uniform.size = size;
        uniform.type = type;
        uniform.name = name;
        // Keyed by the trimmed name, so a relink updates existing records in place instead of
        // adding entries.
        _userUniforms[name] = uniform;
    }
}

void GLProgram::updateBuiltinUniformLocations() {
    // A built-in that a stage declares but never reads gets -1 here, so its flag below stays false
    // and setBuiltinUniforms skips it.
    for (int i = 0; i < UNIFORM_MAX; ++i) _builtInUniforms[i] = glGetUniformLocation(_program, kBuiltinUniformNames[i]);
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMultiViewP = _builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesMultiViewMVP = _builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // One flag covers all three time uniforms because setBuiltinUniforms writes them together.
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
        _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the bound program, so it is bound before the samplers are set.
    use();
    // Binds DK_Texture0 to unit 0 up to DK_Texture3 to unit 3, so a texture bound to unit n
    // reaches sampler n.
    for (int unit = 0; unit < 4; ++unit) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + unit];
        if (location != -1) setUniformInt(location, unit);
    }
    glGetError();
}

void GLProgram::use() { GLStateCache::useProgram(_program); }

void GLProgram::setBuiltinUniforms() {
    setBuiltinUniforms(Director::getInstance()->getMatrix(MatrixStackType::ModelView));
}

void GLProgram::setBuiltinUniforms(const Mat4& modelView) {
    Director* director = Director::getInstance();
    // Slot 0 of the projection stack feeds both DK_PMatrix and DK_MVPMatrix; views caps the
    // multiview stack at the four array entries declared in SHADER_UNIFORMS.
    const Mat4& projection = director->getProjectionMatrix(0);
    const std::size_t views = std::min<std::size_t>(director->getProjectionMatrixStackSize(), 4);

    if (_flags.usesP) setUniformMat4Array(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags.usesMultiViewP) {
        GLfloat matrices[64];
        for (std::size_t i = 0; i < 4; ++i) {
            // Entries past the stack size are identity: with two views, entries 2 and 3 are
            // identity matrices.
            const Mat4& m = i < views ? director->getProjectionMatrix(i) : Mat4::IDENTITY;
            std::memcpy(matrices + 16 * i, m.m, sizeof m.m);
        }
        setUniformMat4Array(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices, 4);
    }
    if (_flags.usesMV) setUniformMat4Array(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags.usesMVP) {
        // Projection times model-view, so a vertex is transformed by the model-view first.
        const Mat4 mvp = projection * modelView;
        setUniformMat4Array(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesMultiViewMVP) {
        GLfloat matrices[64];
        for (std::size_t i = 0; i < 4; ++i) {
            // Each view gets its own projection times the shared model-view, padded with identity
            // as above.
            const Mat4 m = i < views ? director->getProjectionMatrix(i) * modelView : Mat4::IDENTITY;
            std::memcpy(matrices + 16 * i, m.m, sizeof m.m);
        }
        setUniformMat4Array(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices, 4);
    }
    if (_flags.usesNormal) {
        Mat4 mv = modelView;
        // Zeroing m[12] to m[14] drops the translation held there; the inverse-transpose of the
        // rest is taken and its upper 3x3 copied column by column. A uniform scale of 2 gives a
        // normal matrix scaling by 0.5, and under non-uniform scales normals stay perpendicular to
        // surfaces.
        mv.m[12] = mv.m[13] = mv.m[14] = 0.0f;
        mv.inverse();
        mv.transpose();
        const GLfloat normal[9] = {mv.m[0], mv.m[1], mv.m[2], mv.m[4], mv.m[5], mv.m[6], mv.m[8], mv.m[9], mv.m[10]};
        setUniformMat3Array(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (_flags.usesTime) {
        // Seconds from frame count times frame interval: 120 frames at 1/60 s give t = 2, so
        // DK_Time is (0.2, 2, 4, 8), DK_SinTime is (0.25, 0.5, 1, sin 2) and DK_CosTime is (0.25,
        // 0.5, 1, cos 2).
        const float t = static_cast<float>(director->getTotalFrames()) * director->getAnimationInterval();
        setUniformFloat4(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformFloat4(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformFloat4(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags.usesRandom) {
        // rand() scaled by 2^-31: 0 to 1, the largest results rounding up to exactly 1 as floats.
        constexpr float kScale = 1.0f / 2147483648.0f;
        const float x = static_cast<float>(std::rand()) * kScale;
        const float y = static_cast<float>(std::rand()) * kScale;
        const float z = static_cast<float>(std::rand()) * kScale;
        const float w = static_cast<float>(std::rand()) * kScale;
        setUniformFloat4(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

VertexAttrib* GLProgram::getAttribute(const std::string& name) {
    auto it = _vertexAttribs.find(name);
    // Points into the map entry, which stays valid across rehashes until the entry is erased; null
    // for names the program does not have.
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

Uniform* GLProgram::getUniform(const std::string& name) {
    auto it = _userUniforms.find(name);
    // DK_ and inactive uniforms have no record here, so they give null.
    return it == _userUniforms.end() ? nullptr : &it->second;
}

GLint GLProgram::getUniformLocation(const std::string& name) const {
    // Asks GL on every call, with no caching, so it also finds DK_ uniforms.
    return glGetUniformLocation(_program, name.c_str());
}

void GLProgram::bindAttribLocation(const std::string& name, GLuint index) {
    // Takes effect only at the next link.
    glBindAttribLocation(_program, index, name.c_str());
}

// Example: setting an int 3 at one location twice stores four bytes and calls glUniform1i the
// first time, then finds the bytes equal and makes no GL call.
bool GLProgram::updateUniformCache(GLint location, const void* data, unsigned int bytes) {
    // Location -1, from a name GL does not know, caches nothing and makes every setter skip its GL
    // call.
    if (location < 0) return false;
    auto it = _uniformCache.find(location);
    const auto* src = static_cast<const unsigned char*>(data);
    if (it == _uniformCache.end()) {
        // The first value for a location is stored and always reported as a change.
        _uniformCache.emplace(location, std::vector<unsigned char>(src, src + bytes));
        return true;
    }
    auto& stored = it->second;
    // A value longer than the stored one replaces it whole.
    if (stored.size() < bytes) {
        stored.assign(src, src + bytes);
        return true;
    }
    // Only the leading bytes count: a shorter value after a longer one compares its own length.
    if (std::memcmp(stored.data(), src, bytes) == 0) return false;
    std::memcpy(stored.data(), src, bytes);
    return true;
}

void GLProgram::setUniformInt(GLint location, GLint value) {
    // Sent only when the cache reports a change, so a repeated value costs one lookup and one
    // compare.
    if (updateUniformCache(location, &value, sizeof value)) glUniform1i(location, value);
}

void GLProgram::setUniformFloat(GLint location, GLfloat value) {
    if (updateUniformCache(location, &value, sizeof value)) glUniform1f(location, value);
}

void GLProgram::setUniformFloat2(GLint location, GLfloat f1, GLfloat f2) {
    const GLfloat v[2] = {f1, f2};
    if (updateUniformCache(location, v, sizeof v)) glUniform2f(location, f1, f2);
}

void GLProgram::setUniformFloat3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3) {
    const GLfloat v[3] = {f1, f2, f3};
    if (updateUniformCache(location, v, sizeof v)) glUniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformFloat4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    const GLfloat v[4] = {f1, f2, f3, f4};
    if (updateUniformCache(location, v, sizeof v)) glUniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformFloatArray(GLint location, const GLfloat* floats, GLsizei count) {
    // A null pointer or a count of zero or less does nothing and leaves the cache untouched.
    if (!floats || count <= 0) return;
    // Four bytes per element: a count of 3 caches and compares 12 bytes.
    if (updateUniformCache(location, floats, sizeof(GLfloat) * unsigned(count))) glUniform1fv(location, count, floats);
}

void GLProgram::setUniformFloat2Array(GLint location, const GLfloat* floats, GLsizei count) {
    if (!floats || count <= 0) return;
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 2 * unsigned(count)))
        glUniform2fv(location, count, floats);
}

void GLProgram::setUniformFloat3Array(GLint location, const GLfloat* floats, GLsizei count) {
    if (!floats || count <= 0) return;
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 3 * unsigned(count)))
        glUniform3fv(location, count, floats);
}

void GLProgram::setUniformFloat4Array(GLint location, const GLfloat* floats, GLsizei count) {
    if (!floats || count <= 0) return;
    if (updateUniformCache(location, floats, sizeof(GLfloat) * 4 * unsigned(count)))
        glUniform4fv(location, count, floats);
}

void GLProgram::setUniformMat3Array(GLint location, const GLfloat* matrices, GLsizei count) {
    if (!matrices || count <= 0) return;
    // GL_FALSE because GLSL ES 1.00 allows no transposing here; the data is already in column
    // order.
    if (updateUniformCache(location, matrices, sizeof(GLfloat) * 9 * unsigned(count)))
        glUniformMatrix3fv(location, count, GL_FALSE, matrices);
}

void GLProgram::setUniformMat4Array(GLint location, const GLfloat* matrices, GLsizei count) {
    if (!matrices || count <= 0) return;
    // Sixteen floats per matrix: one matrix caches and compares 64 bytes.
    if (updateUniformCache(location, matrices, sizeof(GLfloat) * 16 * unsigned(count)))
        glUniformMatrix4fv(location, count, GL_FALSE, matrices);
}

// A relink resets every uniform in GL, so stale cached bytes would suppress sends that are needed.
void GLProgram::clearUniformCache() { _uniformCache.clear(); }

void GLProgram::reset() {
    // Forgets the GL names without deleting any of them, so the destructor frees nothing
    // afterwards, and empties the uniform cache.
    _program = 0;
    _vertShader = 0;
    _fragShader = 0;
    for (GLint& location : _builtInUniforms) location = 0;
    clearUniformCache();
}

std::string GLProgram::getDescription() const {
    char buffer[128];
    // The 128-byte buffer bounds the text; snprintf truncates anything longer.
    std::snprintf(buffer, sizeof buffer, "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<std::size_t>(this), int(_program), int(_vertShader), int(_fragShader));
    return buffer;
}

}  // namespace dk
