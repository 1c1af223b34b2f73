#pragma once
// Records the GL calls the engine makes, for tests that check which calls reach the driver. The
// executables built from *_glcalls_test.cpp link this recorder: it defines every GLES 2.0 entry point,
// so the engine's calls land here instead of in Mesa, and no GL context exists. The OES entry points
// (vertex array objects, buffer mapping) are handed to Configuration through gpuSource().

#include <GLES2/gl2.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"

namespace dk::test {

struct GLCall {
    std::string name;  // "glBindTexture"
    std::vector<double> args;  // scalar arguments in order; pointers as their address (0 = null)
    std::string text;  // a name or shader source argument, when the call has one
    std::vector<double> values;  // the array a glUniform*v / glVertexAttrib*fv call passed
};

struct GLActiveVariable {
    std::string name;  // as glGetActive* reports it, e.g. "u_v[0]"
    GLenum type = GL_FLOAT;
    GLint size = 1;
    GLint location = -1;
};

class GLCallRecorder {
public:
    // Forgets every call and puts every answer back to its default.
    static void reset();
    // Forgets the calls only.
    static void clearCalls();

    static const std::vector<GLCall>& calls();
    static std::vector<std::string> names();
    static std::vector<GLCall> named(const std::string& name);
    static std::size_t count(const std::string& name);

    // Answers of the query functions; edit them before the code under test runs.
    // glGetIntegerv: value list per name (defaults: 4096 texture size, 16 units and attributes).
    static std::map<GLenum, std::vector<GLint>>& integers();
    // glGetString (GL_EXTENSIONS defaults to "").
    static std::map<GLenum, std::string>& strings();
    // glGetActiveUniform / glGetActiveAttrib and the locations glGet*Location answer (-1 when unknown).
    static std::vector<GLActiveVariable>& uniforms();
    static std::vector<GLActiveVariable>& attributes();
    // Compile and link results and the info log glGet*InfoLog answer.
    static bool& compileStatus();
    static bool& linkStatus();
    static std::string& infoLog();

    // Bytes uploaded to a buffer name through glBufferData / glBufferSubData / a mapping.
    static const std::vector<unsigned char>& bufferContents(GLuint buffer);

    // A GPU description for Configuration::gatherGPUInfo whose OES entry points are recorded as
    // "glGenVertexArraysOES", "glBindVertexArrayOES", "glDeleteVertexArraysOES", "glMapBufferOES" and
    // "glUnmapBufferOES".
    static Configuration::GPUSource gpuSource(bool vertexArrays, bool mapBuffer);
};

}  // namespace dk::test
