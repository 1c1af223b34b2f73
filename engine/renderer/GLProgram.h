#pragma once
// One GLES 2.0 shader program: compiles a vertex and a fragment stage (with the engine's precision
// header and the shared block of built-in uniform declarations), links them with the fixed attribute
// locations, records the active attributes and user uniforms, and sends uniform values through a
// per-location byte cache so an unchanged value never reaches GL twice. GL thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/math/Mat4.h"

namespace dk {

// One active attribute of a linked program.
struct VertexAttrib {
    GLuint index = 0;  // the attribute location
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One active user uniform of a linked program (arrays under their bare name).
struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    // Attribute locations; also the bit numbers of the enabled-attribute mask of the state cache.
    enum {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_BLEND_WEIGHT,
        VERTEX_ATTRIB_BLEND_INDEX,
        VERTEX_ATTRIB_TANGENT,
        VERTEX_ATTRIB_BINORMAL,
        VERTEX_ATTRIB_MAX,
    };

    // Mask bits of the attributes.
    enum : std::uint32_t {
        VERTEX_ATTRIB_FLAG_NONE = 0,
        VERTEX_ATTRIB_FLAG_POSITION = 1u << VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_FLAG_COLOR = 1u << VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_FLAG_TEX_COORD = 1u << VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_FLAG_NORMAL = 1u << VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
            VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
    };

    // Built-in uniforms: indices into the location table.
    enum {
        UNIFORM_AMBIENT_COLOR = 0,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Program keys of the built-in programs.
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY;
    static const char* const SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* const SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* const SHADER_NAME_POSITION_COLOR;
    static const char* const SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE;
    static const char* const SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_TEXTURE;
    static const char* const SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* const SHADER_NAME_POSITION_U_COLOR;
    static const char* const SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* const SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* const SHADER_UI_GRAY_SCALE;
    static const char* const SHADER_NAME_LABEL_NORMAL;
    static const char* const SHADER_NAME_LABEL_OUTLINE;
    static const char* const SHADER_3D_POSITION;
    static const char* const SHADER_3D_POSITION_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_TEXTURE;
    static const char* const SHADER_3D_POSITION_NORMAL;
    static const char* const SHADER_3D_POSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_NORMAL_TEXTURE;
    static const char* const SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_TEXTURE;
    static const char* const SHADER_3D_PARTICLE_COLOR;
    static const char* const SHADER_3D_SKYBOX;
    static const char* const SHADER_3D_TERRAIN;
    static const char* const SHADER_CAMERA_CLEAR;

    // Built-in uniform names, in the order of the location table.
    static const char* const UNIFORM_NAME_AMBIENT_COLOR;
    static const char* const UNIFORM_NAME_P_MATRIX;
    static const char* const UNIFORM_NAME_MULTIVIEW_P_MATRIX;
    static const char* const UNIFORM_NAME_MV_MATRIX;
    static const char* const UNIFORM_NAME_MVP_MATRIX;
    static const char* const UNIFORM_NAME_MULTIVIEW_MVP_MATRIX;
    static const char* const UNIFORM_NAME_NORMAL_MATRIX;
    static const char* const UNIFORM_NAME_TIME;
    static const char* const UNIFORM_NAME_SIN_TIME;
    static const char* const UNIFORM_NAME_COS_TIME;
    static const char* const UNIFORM_NAME_RANDOM01;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_SAMPLER1;
    static const char* const UNIFORM_NAME_SAMPLER2;
    static const char* const UNIFORM_NAME_SAMPLER3;
    // The alpha threshold of the alpha-test programs; no built-in slot, its users set it.
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Attribute names, in location order.
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* const ATTRIBUTE_NAME_BLEND_INDEX;
    static const char* const ATTRIBUTE_NAME_TANGENT;
    static const char* const ATTRIBUTE_NAME_BINORMAL;

    // Declarations of the built-in uniforms put before every stage; ends in an empty line.
    static const char* const SHADER_UNIFORMS;

    // Autoreleased, linked program; null when a stage does not compile or the link fails.
    static GLProgram* createWithSource(const char* vertexSource, const char* fragmentSource);
    static GLProgram* createWithSource(const char* vertexSource, const char* fragmentSource,
                                       const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    GLProgram();
    ~GLProgram() override;
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    // Creates the GL program and compiles both stages. Defines are names separated by ';' ("A;B 2"),
    // each becoming a #define line. An empty header means the default precision lines.
    bool initWithSource(const char* vertexSource, const char* fragmentSource);
    bool initWithSource(const char* vertexSource, const char* fragmentSource, const std::string& compileTimeDefines);
    bool initWithSource(const char* vertexSource, const char* fragmentSource, const std::string& compileTimeHeaders,
                        const std::string& compileTimeDefines);

    // Binds the fixed attribute locations, links, records attributes and uniforms, frees the shaders.
    bool link();
    // Locates the built-ins, sets the flags, makes the program current, points samplers at units 0-3.
    void updateBuiltinUniformLocations();
    void use();

    // The built-ins this program reads, from the director's stacks (model-view from its stack top).
    void setBuiltinUniforms();
    void setBuiltinUniforms(const Mat4& modelView);

    // Borrowed from the program's tables (valid while the program lives and is not relinked); null when absent.
    VertexAttrib* getAttribute(const std::string& name);
    Uniform* getUniform(const std::string& name);
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    // Asks GL (no map).
    GLint getUniformLocation(const std::string& name) const;
    // Takes effect at the next link.
    void bindAttribLocation(const std::string& name, GLuint index);

    // True when the bytes differ from the last ones sent to the location (and stores them).
    bool updateUniformCache(GLint location, const void* data, unsigned int bytes);

    // Uniform setters: GL thread, with this program in use; a value equal to the last one sent is not sent again.
    void setUniformInt(GLint location, GLint value);
    void setUniformFloat(GLint location, GLfloat value);
    void setUniformFloat2(GLint location, GLfloat f1, GLfloat f2);
    void setUniformFloat3(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformFloat4(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformFloatArray(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformFloat2Array(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformFloat3Array(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformFloat4Array(GLint location, const GLfloat* floats, GLsizei count);
    void setUniformMat3Array(GLint location, const GLfloat* matrices, GLsizei count);
    void setUniformMat4Array(GLint location, const GLfloat* matrices, GLsizei count);

    // Forgets the GL names, the built-in locations and the cached values (GL objects are left alone),
    // so the same object can be built again from new sources.
    void reset();

    virtual std::string getDescription() const;

    // GL names owned by the program; 0 before a successful link.
    GLuint getProgram() const { return _program; }
    GLuint getVertexShader() const { return _vertShader; }
    GLuint getFragmentShader() const { return _fragShader; }
    GLint getBuiltinUniformLocation(int index) const { return _builtInUniforms[index]; }

    struct Flags {
        bool usesTime : 1;
        bool usesNormal : 1;
        bool usesMVP : 1;
        bool usesMultiViewMVP : 1;
        bool usesMV : 1;
        bool usesP : 1;
        bool usesMultiViewP : 1;
        bool usesRandom : 1;
    };
    const Flags& getFlags() const { return _flags; }

private:
    bool compileShader(GLuint* shader, GLenum type, const char* source, const std::string& header,
                       const std::string& defines);
    void parseVertexAttribs();
    void parseUniforms();
    void clearUniformCache();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX] = {};
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    // Last bytes sent per location; the stored length only grows.
    std::unordered_map<GLint, std::vector<unsigned char>> _uniformCache;
    Flags _flags{};
};

}  // namespace dk
