#include "engine/renderer/GLProgram.h"

#include <new>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/renderer/GLStateCache.h"

namespace dk {

namespace {
const char* const kBuiltinDeclarations =
    "uniform mat4 DK_PMatrix;\n"
    "uniform mat4 DK_MVMatrix;\n"
    "uniform mat4 DK_MVPMatrix;\n"
    "uniform sampler2D DK_Texture0;\n"
    "uniform sampler2D DK_Texture1;\n";

GLuint compile(GLenum type, const char* source) {
    const std::string text = std::string(type == GL_VERTEX_SHADER ? "precision highp float;\n"
                                                                  : "precision mediump float;\n") +
                             kBuiltinDeclarations + "#line 1\n" + source;
    const char* sources[] = {text.c_str()};
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log("GLProgram: failed to compile shader: %s", info);
    glDeleteShader(shader);
    return 0;
}
}  // namespace

GLProgram* GLProgram::createWithSource(const char* vertexSource, const char* fragmentSource) {
    auto* program = new (std::nothrow) GLProgram();
    if (!program) return nullptr;
    if (!program->initWithSource(vertexSource, fragmentSource) || !program->link()) {
        delete program;
        return nullptr;
    }
    program->autorelease();
    return program;
}

GLProgram::~GLProgram() {
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    if (_program) glDeleteProgram(_program);
}

bool GLProgram::initWithSource(const char* vertexSource, const char* fragmentSource) {
    _program = glCreateProgram();
    _vertShader = vertexSource ? compile(GL_VERTEX_SHADER, vertexSource) : 0;
    if (vertexSource && !_vertShader) return false;
    _fragShader = fragmentSource ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
    if (fragmentSource && !_fragShader) return false;
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    return true;
}

bool GLProgram::link() {
    glBindAttribLocation(_program, VERTEX_ATTRIB_POSITION, "a_position");
    glBindAttribLocation(_program, VERTEX_ATTRIB_COLOR, "a_color");
    glBindAttribLocation(_program, VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
    glLinkProgram(_program);
    for (GLuint* shader : {&_vertShader, &_fragShader}) {
        if (*shader) glDeleteShader(*shader);
        *shader = 0;
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        log("GLProgram: failed to link program %u", _program);
        return false;
    }
    use();
    for (int unit = 0; unit < 2; ++unit) {
        const std::string name = "DK_Texture" + std::to_string(unit);
        const GLint location = glGetUniformLocation(_program, name.c_str());
        if (location >= 0) glUniform1i(location, unit);
    }
    return true;
}

void GLProgram::use() { GLStateCache::useProgram(_program); }

void GLProgram::setBuiltinUniforms(const Mat4& modelView) {
    use();
    const Mat4& projection = Director::getInstance()->getProjectionMatrix(0);
    const Mat4 mvp = projection * modelView;
    if (GLint l = getUniformLocation("DK_PMatrix"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, projection.m);
    if (GLint l = getUniformLocation("DK_MVMatrix"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, modelView.m);
    if (GLint l = getUniformLocation("DK_MVPMatrix"); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, mvp.m);
}

GLint GLProgram::getUniformLocation(const char* name) const { return glGetUniformLocation(_program, name); }

}  // namespace dk
