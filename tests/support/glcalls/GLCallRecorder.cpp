/*
 * Stands in for the GLES 2.0 library at link time: every gl* entry point appends a GLCall (name,
 * numeric arguments, optional text, optional uniform values) to one process-wide State, and the
 * entry points that return or write data answer from that same State. Tests read the log through
 * GLCallRecorder's static accessors and steer the answers by editing the references those
 * accessors hand out. Buffer uploads are mirrored per bound buffer, so bufferContents and the OES
 * map call see the bytes. gpuSource advertises optional OES extensions and hands out their
 * recording entry points; reset restores the defaults between tests.
 */
#include "tests/support/glcalls/GLCallRecorder.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dk::test {
namespace {

// Everything the recorder keeps. One instance lives in state() for the whole process, so calls
// from every test accumulate until reset or clearCalls empties the log.
struct State {
    std::vector<GLCall> calls;
    // Per-query integer answers for glGetIntegerv and the getInteger probe; one name may hold
    // several values, e.g. GL_VIEWPORT's four.
    std::map<GLenum, std::vector<GLint>> integers;
    std::map<GLenum, std::string> strings;
    // Position in each vector is the index glGetActiveUniform and glGetActiveAttrib use, and each
    // entry's location is what the matching location query returns.
    std::vector<GLActiveVariable> uniforms;
    std::vector<GLActiveVariable> attributes;
    // compileStatus, linkStatus and infoLog are single settings shared by every shader and
    // program, not kept per object.
    bool compileStatus = true;
    bool linkStatus = true;
    std::string infoLog;
    // Starts at 1, so no generated name is 0, the name GL reserves for no object. Programs,
    // shaders, buffers, textures, framebuffers, renderbuffers and vertex arrays all draw from this
    // one counter, and setDefaults does not rewind it, so names keep growing across tests.
    GLuint nextName = 1;
    // Target to the buffer last bound there. A target never bound reads as 0 through operator[],
    // so uploads to it land in buffers[0].
    std::map<GLenum, GLuint> boundBuffers;
    // Bytes last uploaded per buffer name; an entry is created on its first upload or lookup.
    std::map<GLuint, std::vector<unsigned char>> buffers;
};

// Declared ahead because state() builds its first instance through it.
void setDefaults(State& s);

State& state() {
    // A function-local static with an initialising lambda, built on first use with the defaults
    // already applied, so entry points called before any test setup still get the default integers
    // and strings.
    static State s = [] {
        State fresh;
        setDefaults(fresh);
        return fresh;
    }();
    return s;
}

// Restores the answers tests may change. It leaves calls and nextName alone, which is why reset
// clears the calls itself before calling this.
void setDefaults(State& s) {
    // GL_VIEWPORT and GL_SCISSOR_BOX hold four values to match valueCount; any other name read
    // through glGetIntegerv without an entry here answers zeros.
    s.integers = {{GL_MAX_TEXTURE_SIZE, {4096}},          {GL_MAX_VERTEX_ATTRIBS, {16}},
                  {GL_MAX_TEXTURE_IMAGE_UNITS, {16}},     {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, {16}},
                  {GL_MAX_VERTEX_UNIFORM_VECTORS, {256}}, {GL_VIEWPORT, {0, 0, 0, 0}},
                  {GL_SCISSOR_BOX, {0, 0, 0, 0}}};
    // GL_EXTENSIONS starts empty; gpuSource rewrites it with the OES names it is asked to
    // advertise, so gpuSource must be called after reset for the names to stay.
    s.strings = {{GL_VENDOR, "recorder"},
                 {GL_RENDERER, "recorder"},
                 {GL_VERSION, "OpenGL ES 2.0 recorder"},
                 {GL_SHADING_LANGUAGE_VERSION, "OpenGL ES GLSL ES 1.00"},
                 {GL_EXTENSIONS, ""}};
    s.uniforms.clear();
    s.attributes.clear();
    s.compileStatus = true;
    s.linkStatus = true;
    s.infoLog.clear();
    s.boundBuffers.clear();
    s.buffers.clear();
}

// How many values a glGet* of this name writes; one when not listed.
std::size_t valueCount(GLenum pname) {
    // The count bounds how many elements answerGetIntegerv, answerGetFloatv and answerGetBooleanv
    // write, so the caller's array must hold at least that many: GL_VIEWPORT fills 4,
    // GL_DEPTH_RANGE 2, GL_MAX_TEXTURE_SIZE 1.
    switch (pname) {
        case GL_VIEWPORT:
        case GL_SCISSOR_BOX:
        case GL_COLOR_CLEAR_VALUE:
        case GL_COLOR_WRITEMASK:
        case GL_BLEND_COLOR:
            return 4;
        case GL_DEPTH_RANGE:
        case GL_ALIASED_LINE_WIDTH_RANGE:
        case GL_ALIASED_POINT_SIZE_RANGE:
        case GL_MAX_VIEWPORT_DIMS:
            return 2;
        default:
            return 1;
    }
}

// Pointer arguments are logged as their address converted to double, so tests can tell null (0)
// from non-null without the recorder reading through the pointer.
double ptr(const void* p) { return static_cast<double>(reinterpret_cast<std::uintptr_t>(p)); }

// Returns a reference to the call just appended so callers can add text or values afterwards; the
// reference holds only until the next record, since push_back may reallocate the vector.
GLCall& record(const char* name, std::vector<double> args, const char* text) {
    auto& s = state();
    GLCall call;
    call.name = name;
    call.args = std::move(args);
    // A null text leaves call.text empty, so calls without a name string log empty text.
    if (text) call.text = text;
    s.calls.push_back(std::move(call));
    return s.calls.back();
}

// Hands out consecutive names from nextName: with nextName 5 and n 3 it writes 5, 6, 7 and leaves
// nextName at 8. A null array or n of 0 or less writes nothing and uses up no names.
void genNames(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; names && i < n; ++i) names[i] = state().nextName++;
}

// Linear search, first by exact name, then by an array's base name. A null name, or any name not
// listed, answers -1, the value GL gives for an unknown variable.
GLint locationOf(const std::vector<GLActiveVariable>& list, const char* name) {
    if (!name) return -1;
    for (const auto& v : list) {
        if (v.name == name) return v.location;
        // "u_v" finds "u_v[0]", as drivers answer for arrays
        const auto bracket = v.name.find('[');
        // Trace: for the entry "u_v[0]" and the name "u_v", bracket is 3 and the first three
        // characters equal the whole name, so the entry's location is returned; "u" or "u_vx" do
        // not match it.
        if (bracket != std::string::npos && v.name.compare(0, bracket, name) == 0 && std::strlen(name) == bracket)
            return v.location;
    }
    return -1;
}

// Copies one entry's size, type and name as glGetActive* does. An index past the list leaves every
// output untouched; the name is cut to bufSize-1 characters plus a terminator, so "u_color" into
// bufSize 4 gives "u_c" with length 3. length is only written when a name buffer is given.
void activeVariable(const std::vector<GLActiveVariable>& list, GLuint index, GLsizei bufSize, GLsizei* length,
                    GLint* size, GLenum* type, GLchar* name) {
    if (index >= list.size()) return;
    const auto& v = list[index];
    if (size) *size = v.size;
    if (type) *type = v.type;
    if (name && bufSize > 0) {
        const auto n = std::min<std::size_t>(v.name.size(), static_cast<std::size_t>(bufSize - 1));
        std::memcpy(name, v.name.data(), n);
        name[n] = 0;
        if (length) *length = static_cast<GLsizei>(n);
    }
}

// Same truncation as activeVariable, from the one shared infoLog, so shader and program logs read
// the same. A null buffer or bufSize of 0 or less writes nothing, not even length.
void writeLog(GLsizei bufSize, GLsizei* length, GLchar* out) {
    const auto& log = state().infoLog;
    if (!out || bufSize <= 0) return;
    const auto n = std::min<std::size_t>(log.size(), static_cast<std::size_t>(bufSize - 1));
    std::memcpy(out, log.data(), n);
    out[n] = 0;
    if (length) *length = static_cast<GLsizei>(n);
}

// Canned answers: every framebuffer reports complete, no error is ever pending, and every glIs*
// query answers GL_FALSE whatever the name.
GLenum answerCheckFramebufferStatus(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
// Programs and shaders take names from the same counter as generated objects, so a program and a
// buffer do not share a name.
GLuint answerCreateProgram() { return state().nextName++; }
GLuint answerCreateShader(GLenum) { return state().nextName++; }
GLint answerGetAttribLocation(GLuint, const GLchar* name) { return locationOf(state().attributes, name); }
GLint answerGetUniformLocation(GLuint, const GLchar* name) { return locationOf(state().uniforms, name); }
GLenum answerGetError() { return GL_NO_ERROR; }
// Returns a pointer into the stored std::string, valid until that entry is changed or reset
// replaces the map; a name with no entry answers null.
const GLubyte* answerGetString(GLenum name) {
    auto& s = state();
    auto it = s.strings.find(name);
    if (it == s.strings.end()) return nullptr;
    return reinterpret_cast<const GLubyte*>(it->second.c_str());
}
GLboolean answerIsBuffer(GLuint) { return GL_FALSE; }
GLboolean answerIsEnabled(GLenum) { return GL_FALSE; }
GLboolean answerIsFramebuffer(GLuint) { return GL_FALSE; }
GLboolean answerIsProgram(GLuint) { return GL_FALSE; }
GLboolean answerIsRenderbuffer(GLuint) { return GL_FALSE; }
GLboolean answerIsShader(GLuint) { return GL_FALSE; }
GLboolean answerIsTexture(GLuint) { return GL_FALSE; }
void answerGenBuffers(GLsizei n, GLuint* b) { genNames(n, b); }
void answerGenTextures(GLsizei n, GLuint* b) { genNames(n, b); }
void answerGenFramebuffers(GLsizei n, GLuint* b) { genNames(n, b); }
void answerGenRenderbuffers(GLsizei n, GLuint* b) { genNames(n, b); }
// Writes exactly valueCount(pname) elements, padding with 0 past the stored vector or for unknown
// names. A test setting integers()[GL_VIEWPORT] to {0, 0, 800} reads back 0, 0, 800, 0, while a
// stored vector longer than the count is cut off.
void answerGetIntegerv(GLenum pname, GLint* data) {
    if (!data) return;
    const auto n = valueCount(pname);
    auto& ints = state().integers;
    auto it = ints.find(pname);
    for (std::size_t i = 0; i < n; ++i) data[i] = (it != ints.end() && i < it->second.size()) ? it->second[i] : 0;
}
// Float and boolean queries ignore the integers map and answer zeros for valueCount(pname)
// elements.
void answerGetFloatv(GLenum pname, GLfloat* data) {
    for (std::size_t i = 0; data && i < valueCount(pname); ++i) data[i] = 0.f;
}
void answerGetBooleanv(GLenum pname, GLboolean* data) {
    for (std::size_t i = 0; data && i < valueCount(pname); ++i) data[i] = GL_FALSE;
}
// Compile status and log length come from the shared settings; every other name answers 0.
void answerGetShaderiv(GLuint, GLenum pname, GLint* params) {
    if (!params) return;
    auto& s = state();
    switch (pname) {
        case GL_COMPILE_STATUS:
            *params = s.compileStatus ? GL_TRUE : GL_FALSE;
            break;
        // Log length counts the terminator, as GL does: a 5-character log reports 6, an empty log
        // 0.
        case GL_INFO_LOG_LENGTH:
            *params = s.infoLog.empty() ? 0 : static_cast<GLint>(s.infoLog.size() + 1);
            break;
        default:
            *params = 0;
    }
}
// The active counts follow the lists tests fill, so a loop over glGetActiveUniform or
// glGetActiveAttrib visits exactly those entries.
void answerGetProgramiv(GLuint, GLenum pname, GLint* params) {
    if (!params) return;
    auto& s = state();
    switch (pname) {
        case GL_LINK_STATUS:
            *params = s.linkStatus ? GL_TRUE : GL_FALSE;
            break;
        case GL_INFO_LOG_LENGTH:
            *params = s.infoLog.empty() ? 0 : static_cast<GLint>(s.infoLog.size() + 1);
            break;
        case GL_ACTIVE_UNIFORMS:
            *params = static_cast<GLint>(s.uniforms.size());
            break;
        case GL_ACTIVE_ATTRIBUTES:
            *params = static_cast<GLint>(s.attributes.size());
            break;
        // Max name lengths are a fixed 256 rather than measured from the lists; a name longer than
        // 255 characters is cut by activeVariable when a caller sizes its buffer from this.
        case GL_ACTIVE_UNIFORM_MAX_LENGTH:
        case GL_ACTIVE_ATTRIBUTE_MAX_LENGTH:
            *params = 256;
            break;
        default:
            *params = 0;
    }
}
// Both logs come from writeLog and infoLog; the object argument is ignored.
void answerGetShaderInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) { writeLog(bufSize, length, log); }
void answerGetProgramInfoLog(GLuint, GLsizei bufSize, GLsizei* length, GLchar* log) { writeLog(bufSize, length, log); }
void answerGetActiveUniform(GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type,
                            GLchar* name) {
    activeVariable(state().uniforms, index, bufSize, length, size, type, name);
}
void answerGetActiveAttrib(GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type,
                           GLchar* name) {
    activeVariable(state().attributes, index, bufSize, length, size, type, name);
}
// Buffer binding is the only binding tracked, per target, so data and map calls know which buffer
// they touch; texture, framebuffer and program bindings are only logged.
void answerBindBuffer(GLenum target, GLuint buffer) { state().boundBuffers[target] = buffer; }
// Replaces the bound buffer's contents with size bytes, zero-filled when data is null, as
// glBufferData does; a negative size is taken as 0 and leaves the buffer empty.
void answerBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum) {
    auto& s = state();
    auto& bytes = s.buffers[s.boundBuffers[target]];
    bytes.assign(static_cast<std::size_t>(std::max<GLsizeiptr>(size, 0)), 0);
    if (data && size > 0) std::memcpy(bytes.data(), data, static_cast<std::size_t>(size));
}
// Writes size bytes at offset into the bound buffer, growing it with zeros when the range runs
// past its end: a 4-byte buffer given offset 2 and size 4 becomes 6 bytes. Null data, a negative
// offset or a size of 0 or less writes nothing.
void answerBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    auto& s = state();
    auto& bytes = s.buffers[s.boundBuffers[target]];
    if (!data || offset < 0 || size <= 0) return;
    const auto end = static_cast<std::size_t>(offset + size);
    if (end > bytes.size()) bytes.resize(end, 0);
    std::memcpy(bytes.data() + offset, data, static_cast<std::size_t>(size));
}
// Deleting forgets the stored bytes only; names are not returned to the counter, and bindings that
// still name a deleted buffer are kept.
void answerDeleteBuffers(GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; names && i < n; ++i) state().buffers.erase(names[i]);
}
// Zeroes the caller's buffer, sized width times height times channels: 3 for GL_RGB, 1 for
// GL_ALPHA, 4 for any other format, so a 2x2 GL_RGBA read clears 16 bytes. The type is ignored, so
// each channel counts as one byte.
void answerReadPixels(GLint, GLint, GLsizei w, GLsizei h, GLenum format, GLenum, void* pixels) {
    if (!pixels || w <= 0 || h <= 0) return;
    const std::size_t channels = format == GL_RGB ? 3 : format == GL_ALPHA ? 1 : 4;
    std::memset(pixels, 0, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * channels);
}
// The same fixed range and precision for every shader and precision type asked.
void answerGetShaderPrecisionFormat(GLenum, GLenum, GLint* range, GLint* precision) {
    if (range) range[0] = range[1] = 127;
    if (precision) *precision = 23;
}
// The remaining getters ignore their inputs and write zeros: one value each, four for
// glGetVertexAttribfv, and null for the attribute pointer.
void answerGetVertexAttribiv(GLuint, GLenum, GLint* p) {
    if (p) *p = 0;
}
void answerGetVertexAttribfv(GLuint, GLenum, GLfloat* p) {
    for (int i = 0; p && i < 4; ++i) p[i] = 0.f;
}
void answerGetVertexAttribPointerv(GLuint, GLenum, void** p) {
    if (p) *p = nullptr;
}
void answerGetTexParameteriv(GLenum, GLenum, GLint* p) {
    if (p) *p = 0;
}
void answerGetTexParameterfv(GLenum, GLenum, GLfloat* p) {
    if (p) *p = 0.f;
}
void answerGetUniformfv(GLuint, GLint, GLfloat* p) {
    if (p) *p = 0.f;
}
void answerGetUniformiv(GLuint, GLint, GLint* p) {
    if (p) *p = 0;
}
void answerGetBufferParameteriv(GLenum, GLenum, GLint* p) {
    if (p) *p = 0;
}
void answerGetFramebufferAttachmentParameteriv(GLenum, GLenum, GLenum, GLint* p) {
    if (p) *p = 0;
}
void answerGetRenderbufferParameteriv(GLenum, GLenum, GLint* p) {
    if (p) *p = 0;
}
// Reports no attached shaders and leaves the shaders array untouched.
void answerGetAttachedShaders(GLuint, GLsizei, GLsizei* count, GLuint*) {
    if (count) *count = 0;
}
// Answers an empty source: the buffer gets only a terminator and length is 0.
void answerGetShaderSource(GLuint, GLsizei bufSize, GLsizei* length, GLchar* source) {
    if (source && bufSize > 0) source[0] = 0;
    if (length) *length = 0;
}

// The OES entry points, handed out through gpuSource().
void GL_APIENTRY genVertexArraysOES(GLsizei n, GLuint* arrays) {
    // Logged like the core entry points, then named from the shared counter; which vertex array is
    // bound is not tracked.
    record("glGenVertexArraysOES", {static_cast<double>(n)}, nullptr);
    genNames(n, arrays);
}
void GL_APIENTRY bindVertexArrayOES(GLuint array) {
    record("glBindVertexArrayOES", {static_cast<double>(array)}, nullptr);
}
void GL_APIENTRY deleteVertexArraysOES(GLsizei n, const GLuint* arrays) {
    // Logs the count followed by each deleted name, whereas glDeleteBuffers logs only the array's
    // address.
    std::vector<double> args{static_cast<double>(n)};
    for (GLsizei i = 0; arrays && i < n; ++i) args.push_back(arrays[i]);
    record("glDeleteVertexArraysOES", std::move(args), nullptr);
}
// Returns the recorder's own copy of the bound buffer's bytes, so writes through the pointer
// change what bufferContents reports; an empty or never-filled buffer maps to null. The pointer
// holds until that buffer's bytes are reassigned, resized or erased.
void* GL_APIENTRY mapBufferOES(GLenum target, GLenum access) {
    record("glMapBufferOES", {static_cast<double>(target), static_cast<double>(access)}, nullptr);
    auto& s = state();
    auto& bytes = s.buffers[s.boundBuffers[target]];
    return bytes.empty() ? nullptr : bytes.data();
}
// Copies nothing and answers GL_TRUE, since mapping handed out the stored bytes directly.
GLboolean GL_APIENTRY unmapBufferOES(GLenum target) {
    record("glUnmapBufferOES", {static_cast<double>(target)}, nullptr);
    return GL_TRUE;
}

}  // namespace

// Clears the log and restores every default answer, buffer contents and bindings included;
// nextName keeps counting.
void GLCallRecorder::reset() {
    auto& s = state();
    s.calls.clear();
    setDefaults(s);
}
// Drops only the log; answers a test has configured stay in place.
void GLCallRecorder::clearCalls() { state().calls.clear(); }
// A reference to the live log, so it reflects later calls, and iterators into it do not survive
// further recording.
const std::vector<GLCall>& GLCallRecorder::calls() { return state().calls; }
// Names in call order, for comparing the sequence against an expected list.
std::vector<std::string> GLCallRecorder::names() {
    std::vector<std::string> out;
    for (const auto& c : state().calls) out.push_back(c.name);
    return out;
}
// Copies of the matching calls in order, so they stay valid after more calls are recorded.
std::vector<GLCall> GLCallRecorder::named(const std::string& name) {
    std::vector<GLCall> out;
    for (const auto& c : state().calls)
        if (c.name == name) out.push_back(c);
    return out;
}
std::size_t GLCallRecorder::count(const std::string& name) {
    return static_cast<std::size_t>(
        std::count_if(state().calls.begin(), state().calls.end(), [&](const GLCall& c) { return c.name == name; }));
}
// These return references into the shared state: assigning through them changes what the matching
// glGet*, location, active-variable and status queries answer until the next reset.
std::map<GLenum, std::vector<GLint>>& GLCallRecorder::integers() { return state().integers; }
std::map<GLenum, std::string>& GLCallRecorder::strings() { return state().strings; }
std::vector<GLActiveVariable>& GLCallRecorder::uniforms() { return state().uniforms; }
std::vector<GLActiveVariable>& GLCallRecorder::attributes() { return state().attributes; }
bool& GLCallRecorder::compileStatus() { return state().compileStatus; }
bool& GLCallRecorder::linkStatus() { return state().linkStatus; }
std::string& GLCallRecorder::infoLog() { return state().infoLog; }
// Uses operator[], so asking about a name never uploaded inserts an empty entry and returns it
// rather than failing; the reference stays valid until that buffer is deleted or reset clears the
// map.
const std::vector<unsigned char>& GLCallRecorder::bufferContents(GLuint buffer) { return state().buffers[buffer]; }

// Builds a Configuration::GPUSource backed by the recorder instead of a context. It rewrites
// GL_EXTENSIONS to list the requested OES extensions, each name followed by a space, so both flags
// give "GL_OES_vertex_array_object GL_OES_mapbuffer ", and its proc lookup resolves only those
// extensions' functions. The string stays in the shared state until reset or another gpuSource
// call.
Configuration::GPUSource GLCallRecorder::gpuSource(bool vertexArrays, bool mapBuffer) {
    Configuration::GPUSource src;
    std::string extensions;
    if (vertexArrays) extensions += "GL_OES_vertex_array_object ";
    if (mapBuffer) extensions += "GL_OES_mapbuffer ";
    state().strings[GL_EXTENSIONS] = extensions;
    // These lambdas capture nothing and read the state on each call, so later edits through
    // strings() or integers() show through; they call the answers directly, so their queries are
    // not logged.
    src.getString = [](GLenum name) -> const char* { return reinterpret_cast<const char*>(answerGetString(name)); };
    src.getInteger = [](GLenum name) -> GLint {
        // Four slots because answerGetIntegerv writes up to valueCount(name) elements; only the
        // first is returned, so GL_VIEWPORT yields its x.
        GLint v[4] = {0, 0, 0, 0};
        answerGetIntegerv(name, v);
        return v[0];
    };
    // The flags are captured by value, so a source built without an extension keeps answering null
    // for its functions even if a later gpuSource call advertises it.
    src.getProcAddress = [vertexArrays, mapBuffer](const char* name) -> void* {
        // A null name becomes an empty string and so answers null.
        const std::string n = name ? name : "";
        if (vertexArrays && n == "glGenVertexArraysOES") return reinterpret_cast<void*>(&genVertexArraysOES);
        if (vertexArrays && n == "glBindVertexArrayOES") return reinterpret_cast<void*>(&bindVertexArrayOES);
        if (vertexArrays && n == "glDeleteVertexArraysOES") return reinterpret_cast<void*>(&deleteVertexArraysOES);
        if (mapBuffer && n == "glMapBufferOES") return reinterpret_cast<void*>(&mapBufferOES);
        if (mapBuffer && n == "glUnmapBufferOES") return reinterpret_cast<void*>(&unmapBufferOES);
        return nullptr;
    };
    return src;
}

}  // namespace dk::test

// Every GLES 2.0 entry point: each records its call, and the queries answer from the state above.
using namespace dk::test;  // NOLINT: the entry points below are C functions at global scope
extern "C" {
// Each core entry point logs its arguments as doubles in declaration order before answering;
// pointer arguments appear as addresses only, and name strings go into the call's text.
GL_APICALL void GL_APIENTRY glActiveTexture(GLenum texture) {
    record("glActiveTexture", {static_cast<double>(texture)}, nullptr);
}

GL_APICALL void GL_APIENTRY glAttachShader(GLuint program, GLuint shader) {
    record("glAttachShader", {static_cast<double>(program), static_cast<double>(shader)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    // The attribute name is logged as text, not as an argument; the binding does not change what
    // glGetAttribLocation answers, which comes from attributes() alone.
    record("glBindAttribLocation", {static_cast<double>(program), static_cast<double>(index)}, name);
}

GL_APICALL void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) {
    record("glBindBuffer", {static_cast<double>(target), static_cast<double>(buffer)}, nullptr);
    // Besides logging, remembers the binding so later glBufferData, glBufferSubData and
    // glMapBufferOES on this target write and read that buffer's bytes.
    answerBindBuffer(target, buffer);
}

GL_APICALL void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer) {
    record("glBindFramebuffer", {static_cast<double>(target), static_cast<double>(framebuffer)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
    record("glBindRenderbuffer", {static_cast<double>(target), static_cast<double>(renderbuffer)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture", {static_cast<double>(target), static_cast<double>(texture)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBlendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    record(
        "glBlendColor",
        {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue), static_cast<double>(alpha)},
        nullptr);
}

GL_APICALL void GL_APIENTRY glBlendEquation(GLenum mode) {
    record("glBlendEquation", {static_cast<double>(mode)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    record("glBlendEquationSeparate", {static_cast<double>(modeRGB), static_cast<double>(modeAlpha)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc", {static_cast<double>(sfactor), static_cast<double>(dfactor)}, nullptr);
}

GL_APICALL void GL_APIENTRY glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                                GLenum dfactorAlpha) {
    record("glBlendFuncSeparate",
           {static_cast<double>(sfactorRGB), static_cast<double>(dfactorRGB), static_cast<double>(sfactorAlpha),
            static_cast<double>(dfactorAlpha)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    record("glBufferData",
           {static_cast<double>(target), static_cast<double>(size), ptr(data), static_cast<double>(usage)}, nullptr);
    // The log keeps only the data address; answerBufferData copies the bytes into the bound
    // buffer, where bufferContents reads them back.
    answerBufferData(target, size, data, usage);
}

GL_APICALL void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    record("glBufferSubData",
           {static_cast<double>(target), static_cast<double>(offset), static_cast<double>(size), ptr(data)}, nullptr);
    answerBufferSubData(target, offset, size, data);
}

GL_APICALL GLenum GL_APIENTRY glCheckFramebufferStatus(GLenum target) {
    record("glCheckFramebufferStatus", {static_cast<double>(target)}, nullptr);
    // Logged, then answered complete for any target.
    return answerCheckFramebufferStatus(target);
}

GL_APICALL void GL_APIENTRY glClear(GLbitfield mask) { record("glClear", {static_cast<double>(mask)}, nullptr); }

GL_APICALL void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    record(
        "glClearColor",
        {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue), static_cast<double>(alpha)},
        nullptr);
}

GL_APICALL void GL_APIENTRY glClearDepthf(GLfloat d) { record("glClearDepthf", {static_cast<double>(d)}, nullptr); }

GL_APICALL void GL_APIENTRY glClearStencil(GLint s) { record("glClearStencil", {static_cast<double>(s)}, nullptr); }

GL_APICALL void GL_APIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    record(
        "glColorMask",
        {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue), static_cast<double>(alpha)},
        nullptr);
}

// Compiling and linking only log; their outcome is whatever compileStatus() and linkStatus() hold
// when glGetShaderiv or glGetProgramiv is asked.
GL_APICALL void GL_APIENTRY glCompileShader(GLuint shader) {
    record("glCompileShader", {static_cast<double>(shader)}, nullptr);
}

GL_APICALL void GL_APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                                   GLsizei height, GLint border, GLsizei imageSize, const void* data) {
    record("glCompressedTexImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(internalformat),
            static_cast<double>(width), static_cast<double>(height), static_cast<double>(border),
            static_cast<double>(imageSize), ptr(data)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glCompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                      GLsizei width, GLsizei height, GLenum format, GLsizei imageSize,
                                                      const void* data) {
    record("glCompressedTexSubImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(xoffset),
            static_cast<double>(yoffset), static_cast<double>(width), static_cast<double>(height),
            static_cast<double>(format), static_cast<double>(imageSize), ptr(data)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                                             GLsizei width, GLsizei height, GLint border) {
    record("glCopyTexImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(internalformat),
            static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height),
            static_cast<double>(border)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                                GLint y, GLsizei width, GLsizei height) {
    record("glCopyTexSubImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(xoffset),
            static_cast<double>(yoffset), static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
            static_cast<double>(height)},
           nullptr);
}

GL_APICALL GLuint GL_APIENTRY glCreateProgram() {
    record("glCreateProgram", {}, nullptr);
    // Program and shader names come from nextName, so they interleave with buffer and texture
    // names in creation order.
    return answerCreateProgram();
}

GL_APICALL GLuint GL_APIENTRY glCreateShader(GLenum type) {
    record("glCreateShader", {static_cast<double>(type)}, nullptr);
    return answerCreateShader(type);
}

GL_APICALL void GL_APIENTRY glCullFace(GLenum mode) { record("glCullFace", {static_cast<double>(mode)}, nullptr); }

GL_APICALL void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) {
    record("glDeleteBuffers", {static_cast<double>(n), ptr(buffers)}, nullptr);
    // Logs the array address, not the names, then drops those buffers' stored bytes.
    answerDeleteBuffers(n, buffers);
}

GL_APICALL void GL_APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
    // The other deletions only log; nothing tracks textures, framebuffers or renderbuffers.
    record("glDeleteFramebuffers", {static_cast<double>(n), ptr(framebuffers)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDeleteProgram(GLuint program) {
    record("glDeleteProgram", {static_cast<double>(program)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
    record("glDeleteRenderbuffers", {static_cast<double>(n), ptr(renderbuffers)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDeleteShader(GLuint shader) {
    record("glDeleteShader", {static_cast<double>(shader)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    record("glDeleteTextures", {static_cast<double>(n), ptr(textures)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDepthFunc(GLenum func) { record("glDepthFunc", {static_cast<double>(func)}, nullptr); }

GL_APICALL void GL_APIENTRY glDepthMask(GLboolean flag) { record("glDepthMask", {static_cast<double>(flag)}, nullptr); }

GL_APICALL void GL_APIENTRY glDepthRangef(GLfloat n, GLfloat f) {
    record("glDepthRangef", {static_cast<double>(n), static_cast<double>(f)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDetachShader(GLuint program, GLuint shader) {
    record("glDetachShader", {static_cast<double>(program), static_cast<double>(shader)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDisable(GLenum cap) { record("glDisable", {static_cast<double>(cap)}, nullptr); }

GL_APICALL void GL_APIENTRY glDisableVertexAttribArray(GLuint index) {
    record("glDisableVertexAttribArray", {static_cast<double>(index)}, nullptr);
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record("glDrawArrays", {static_cast<double>(mode), static_cast<double>(first), static_cast<double>(count)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    record("glDrawElements",
           {static_cast<double>(mode), static_cast<double>(count), static_cast<double>(type), ptr(indices)}, nullptr);
}

GL_APICALL void GL_APIENTRY glEnable(GLenum cap) { record("glEnable", {static_cast<double>(cap)}, nullptr); }

GL_APICALL void GL_APIENTRY glEnableVertexAttribArray(GLuint index) {
    record("glEnableVertexAttribArray", {static_cast<double>(index)}, nullptr);
}

GL_APICALL void GL_APIENTRY glFinish() { record("glFinish", {}, nullptr); }

GL_APICALL void GL_APIENTRY glFlush() { record("glFlush", {}, nullptr); }

GL_APICALL void GL_APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                                      GLuint renderbuffer) {
    record("glFramebufferRenderbuffer",
           {static_cast<double>(target), static_cast<double>(attachment), static_cast<double>(renderbuffertarget),
            static_cast<double>(renderbuffer)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                                   GLint level) {
    record("glFramebufferTexture2D",
           {static_cast<double>(target), static_cast<double>(attachment), static_cast<double>(textarget),
            static_cast<double>(texture), static_cast<double>(level)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glFrontFace(GLenum mode) { record("glFrontFace", {static_cast<double>(mode)}, nullptr); }

GL_APICALL void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) {
    record("glGenBuffers", {static_cast<double>(n), ptr(buffers)}, nullptr);
    // The log holds n and the array address; the names written into the array come from the shared
    // counter after the call is logged.
    answerGenBuffers(n, buffers);
}

GL_APICALL void GL_APIENTRY glGenerateMipmap(GLenum target) {
    record("glGenerateMipmap", {static_cast<double>(target)}, nullptr);
}

GL_APICALL void GL_APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
    record("glGenFramebuffers", {static_cast<double>(n), ptr(framebuffers)}, nullptr);
    answerGenFramebuffers(n, framebuffers);
}

GL_APICALL void GL_APIENTRY glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
    record("glGenRenderbuffers", {static_cast<double>(n), ptr(renderbuffers)}, nullptr);
    answerGenRenderbuffers(n, renderbuffers);
}

GL_APICALL void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    record("glGenTextures", {static_cast<double>(n), ptr(textures)}, nullptr);
    answerGenTextures(n, textures);
}

GL_APICALL void GL_APIENTRY glGetActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                              GLint* size, GLenum* type, GLchar* name) {
    record("glGetActiveAttrib",
           {static_cast<double>(program), static_cast<double>(index), static_cast<double>(bufSize), ptr(length),
            ptr(size), ptr(type), ptr(name)},
           nullptr);
    // The log records the caller's output addresses; the answers come from the attributes list by
    // position.
    answerGetActiveAttrib(program, index, bufSize, length, size, type, name);
}

GL_APICALL void GL_APIENTRY glGetActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                               GLint* size, GLenum* type, GLchar* name) {
    record("glGetActiveUniform",
           {static_cast<double>(program), static_cast<double>(index), static_cast<double>(bufSize), ptr(length),
            ptr(size), ptr(type), ptr(name)},
           nullptr);
    answerGetActiveUniform(program, index, bufSize, length, size, type, name);
}

GL_APICALL void GL_APIENTRY glGetAttachedShaders(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders) {
    record("glGetAttachedShaders",
           {static_cast<double>(program), static_cast<double>(maxCount), ptr(count), ptr(shaders)}, nullptr);
    answerGetAttachedShaders(program, maxCount, count, shaders);
}

GL_APICALL GLint GL_APIENTRY glGetAttribLocation(GLuint program, const GLchar* name) {
    // The queried name is kept in text, so a test can pick out lookups of one variable by the
    // call's text.
    record("glGetAttribLocation", {static_cast<double>(program)}, name);
    return answerGetAttribLocation(program, name);
}

GL_APICALL void GL_APIENTRY glGetBooleanv(GLenum pname, GLboolean* data) {
    record("glGetBooleanv", {static_cast<double>(pname), ptr(data)}, nullptr);
    answerGetBooleanv(pname, data);
}

GL_APICALL void GL_APIENTRY glGetBufferParameteriv(GLenum target, GLenum pname, GLint* params) {
    record("glGetBufferParameteriv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetBufferParameteriv(target, pname, params);
}

GL_APICALL GLenum GL_APIENTRY glGetError() {
    record("glGetError", {}, nullptr);
    // Answers GL_NO_ERROR, yet the call is logged, so error checks appear in names and counts like
    // any other call.
    return answerGetError();
}

GL_APICALL void GL_APIENTRY glGetFloatv(GLenum pname, GLfloat* data) {
    record("glGetFloatv", {static_cast<double>(pname), ptr(data)}, nullptr);
    answerGetFloatv(pname, data);
}

GL_APICALL void GL_APIENTRY glGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname,
                                                                  GLint* params) {
    record("glGetFramebufferAttachmentParameteriv",
           {static_cast<double>(target), static_cast<double>(attachment), static_cast<double>(pname), ptr(params)},
           nullptr);
    answerGetFramebufferAttachmentParameteriv(target, attachment, pname, params);
}

GL_APICALL void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* data) {
    record("glGetIntegerv", {static_cast<double>(pname), ptr(data)}, nullptr);
    // Writes valueCount(pname) elements into data, so the caller's array must be large enough for
    // names such as GL_VIEWPORT.
    answerGetIntegerv(pname, data);
}

GL_APICALL void GL_APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
    record("glGetProgramiv", {static_cast<double>(program), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetProgramiv(program, pname, params);
}

GL_APICALL void GL_APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    record("glGetProgramInfoLog",
           {static_cast<double>(program), static_cast<double>(bufSize), ptr(length), ptr(infoLog)}, nullptr);
    answerGetProgramInfoLog(program, bufSize, length, infoLog);
}

GL_APICALL void GL_APIENTRY glGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) {
    record("glGetRenderbufferParameteriv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)},
           nullptr);
    answerGetRenderbufferParameteriv(target, pname, params);
}

GL_APICALL void GL_APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
    record("glGetShaderiv", {static_cast<double>(shader), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetShaderiv(shader, pname, params);
}

GL_APICALL void GL_APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
    record("glGetShaderInfoLog", {static_cast<double>(shader), static_cast<double>(bufSize), ptr(length), ptr(infoLog)},
           nullptr);
    answerGetShaderInfoLog(shader, bufSize, length, infoLog);
}

GL_APICALL void GL_APIENTRY glGetShaderPrecisionFormat(GLenum shadertype, GLenum precisiontype, GLint* range,
                                                       GLint* precision) {
    record("glGetShaderPrecisionFormat",
           {static_cast<double>(shadertype), static_cast<double>(precisiontype), ptr(range), ptr(precision)}, nullptr);
    answerGetShaderPrecisionFormat(shadertype, precisiontype, range, precision);
}

GL_APICALL void GL_APIENTRY glGetShaderSource(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source) {
    record("glGetShaderSource", {static_cast<double>(shader), static_cast<double>(bufSize), ptr(length), ptr(source)},
           nullptr);
    answerGetShaderSource(shader, bufSize, length, source);
}

GL_APICALL const GLubyte* GL_APIENTRY glGetString(GLenum name) {
    record("glGetString", {static_cast<double>(name)}, nullptr);
    // The returned pointer points into the recorder's string map.
    return answerGetString(name);
}

GL_APICALL void GL_APIENTRY glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params) {
    record("glGetTexParameterfv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetTexParameterfv(target, pname, params);
}

GL_APICALL void GL_APIENTRY glGetTexParameteriv(GLenum target, GLenum pname, GLint* params) {
    record("glGetTexParameteriv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetTexParameteriv(target, pname, params);
}

GL_APICALL void GL_APIENTRY glGetUniformfv(GLuint program, GLint location, GLfloat* params) {
    record("glGetUniformfv", {static_cast<double>(program), static_cast<double>(location), ptr(params)}, nullptr);
    answerGetUniformfv(program, location, params);
}

GL_APICALL void GL_APIENTRY glGetUniformiv(GLuint program, GLint location, GLint* params) {
    record("glGetUniformiv", {static_cast<double>(program), static_cast<double>(location), ptr(params)}, nullptr);
    answerGetUniformiv(program, location, params);
}

GL_APICALL GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
    record("glGetUniformLocation", {static_cast<double>(program)}, name);
    // Answered from uniforms(), accepting an array's base name as well as its "[0]" form.
    return answerGetUniformLocation(program, name);
}

GL_APICALL void GL_APIENTRY glGetVertexAttribfv(GLuint index, GLenum pname, GLfloat* params) {
    record("glGetVertexAttribfv", {static_cast<double>(index), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetVertexAttribfv(index, pname, params);
}

GL_APICALL void GL_APIENTRY glGetVertexAttribiv(GLuint index, GLenum pname, GLint* params) {
    record("glGetVertexAttribiv", {static_cast<double>(index), static_cast<double>(pname), ptr(params)}, nullptr);
    answerGetVertexAttribiv(index, pname, params);
}

GL_APICALL void GL_APIENTRY glGetVertexAttribPointerv(GLuint index, GLenum pname, void** pointer) {
    record("glGetVertexAttribPointerv", {static_cast<double>(index), static_cast<double>(pname), ptr(pointer)},
           nullptr);
    answerGetVertexAttribPointerv(index, pname, pointer);
}

GL_APICALL void GL_APIENTRY glHint(GLenum target, GLenum mode) {
    record("glHint", {static_cast<double>(target), static_cast<double>(mode)}, nullptr);
}

GL_APICALL GLboolean GL_APIENTRY glIsBuffer(GLuint buffer) {
    record("glIsBuffer", {static_cast<double>(buffer)}, nullptr);
    // Every glIs* query answers GL_FALSE, whatever was generated, bound or created before.
    return answerIsBuffer(buffer);
}

GL_APICALL GLboolean GL_APIENTRY glIsEnabled(GLenum cap) {
    record("glIsEnabled", {static_cast<double>(cap)}, nullptr);
    return answerIsEnabled(cap);
}

GL_APICALL GLboolean GL_APIENTRY glIsFramebuffer(GLuint framebuffer) {
    record("glIsFramebuffer", {static_cast<double>(framebuffer)}, nullptr);
    return answerIsFramebuffer(framebuffer);
}

GL_APICALL GLboolean GL_APIENTRY glIsProgram(GLuint program) {
    record("glIsProgram", {static_cast<double>(program)}, nullptr);
    return answerIsProgram(program);
}

GL_APICALL GLboolean GL_APIENTRY glIsRenderbuffer(GLuint renderbuffer) {
    record("glIsRenderbuffer", {static_cast<double>(renderbuffer)}, nullptr);
    return answerIsRenderbuffer(renderbuffer);
}

GL_APICALL GLboolean GL_APIENTRY glIsShader(GLuint shader) {
    record("glIsShader", {static_cast<double>(shader)}, nullptr);
    return answerIsShader(shader);
}

GL_APICALL GLboolean GL_APIENTRY glIsTexture(GLuint texture) {
    record("glIsTexture", {static_cast<double>(texture)}, nullptr);
    return answerIsTexture(texture);
}

GL_APICALL void GL_APIENTRY glLineWidth(GLfloat width) { record("glLineWidth", {static_cast<double>(width)}, nullptr); }

GL_APICALL void GL_APIENTRY glLinkProgram(GLuint program) {
    record("glLinkProgram", {static_cast<double>(program)}, nullptr);
}

GL_APICALL void GL_APIENTRY glPixelStorei(GLenum pname, GLint param) {
    record("glPixelStorei", {static_cast<double>(pname), static_cast<double>(param)}, nullptr);
}

GL_APICALL void GL_APIENTRY glPolygonOffset(GLfloat factor, GLfloat units) {
    record("glPolygonOffset", {static_cast<double>(factor), static_cast<double>(units)}, nullptr);
}

GL_APICALL void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         void* pixels) {
    record("glReadPixels",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height),
            static_cast<double>(format), static_cast<double>(type), ptr(pixels)},
           nullptr);
    // The pixels are zeroed after logging, so every readback yields zeros.
    answerReadPixels(x, y, width, height, format, type, pixels);
}

GL_APICALL void GL_APIENTRY glReleaseShaderCompiler() { record("glReleaseShaderCompiler", {}, nullptr); }

GL_APICALL void GL_APIENTRY glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
    record("glRenderbufferStorage",
           {static_cast<double>(target), static_cast<double>(internalformat), static_cast<double>(width),
            static_cast<double>(height)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glSampleCoverage(GLfloat value, GLboolean invert) {
    record("glSampleCoverage", {static_cast<double>(value), static_cast<double>(invert)}, nullptr);
}

GL_APICALL void GL_APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glScissor",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glShaderBinary(GLsizei count, const GLuint* shaders, GLenum binaryFormat,
                                           const void* binary, GLsizei length) {
    record("glShaderBinary",
           {static_cast<double>(count), ptr(shaders), static_cast<double>(binaryFormat), ptr(binary),
            static_cast<double>(length)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                           const GLint* length) {
    // The reference from record is used before any other call is recorded, while it still points
    // at this call.
    auto& c = record("glShaderSource",
                     {static_cast<double>(shader), static_cast<double>(count), ptr(string), ptr(length)}, nullptr);
    // Concatenates every source string into the call's text with nothing between them: an entry is
    // taken at its given length when length is non-null and that entry is not negative, else up to
    // its terminator. With null length, {"void ", "main(){}"} logs "void main(){}".
    for (GLsizei i = 0; string && i < count; ++i)
        c.text += (length && length[i] >= 0) ? std::string(string[i], static_cast<size_t>(length[i]))
                                             : std::string(string[i]);
}

GL_APICALL void GL_APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    record("glStencilFunc", {static_cast<double>(func), static_cast<double>(ref), static_cast<double>(mask)}, nullptr);
}

GL_APICALL void GL_APIENTRY glStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    record("glStencilFuncSeparate",
           {static_cast<double>(face), static_cast<double>(func), static_cast<double>(ref), static_cast<double>(mask)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glStencilMask(GLuint mask) {
    record("glStencilMask", {static_cast<double>(mask)}, nullptr);
}

GL_APICALL void GL_APIENTRY glStencilMaskSeparate(GLenum face, GLuint mask) {
    record("glStencilMaskSeparate", {static_cast<double>(face), static_cast<double>(mask)}, nullptr);
}

GL_APICALL void GL_APIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    record("glStencilOp", {static_cast<double>(fail), static_cast<double>(zfail), static_cast<double>(zpass)}, nullptr);
}

GL_APICALL void GL_APIENTRY glStencilOpSeparate(GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass) {
    record("glStencilOpSeparate",
           {static_cast<double>(face), static_cast<double>(sfail), static_cast<double>(dpfail),
            static_cast<double>(dppass)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                         GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels) {
    // Texture uploads log the pixel address only; no texture contents are kept.
    record("glTexImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(internalformat),
            static_cast<double>(width), static_cast<double>(height), static_cast<double>(border),
            static_cast<double>(format), static_cast<double>(type), ptr(pixels)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    record("glTexParameterf", {static_cast<double>(target), static_cast<double>(pname), static_cast<double>(param)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glTexParameterfv(GLenum target, GLenum pname, const GLfloat* params) {
    record("glTexParameterfv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)}, nullptr);
}

GL_APICALL void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    record("glTexParameteri", {static_cast<double>(target), static_cast<double>(pname), static_cast<double>(param)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glTexParameteriv(GLenum target, GLenum pname, const GLint* params) {
    record("glTexParameteriv", {static_cast<double>(target), static_cast<double>(pname), ptr(params)}, nullptr);
}

GL_APICALL void GL_APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                            GLsizei height, GLenum format, GLenum type, const void* pixels) {
    record("glTexSubImage2D",
           {static_cast<double>(target), static_cast<double>(level), static_cast<double>(xoffset),
            static_cast<double>(yoffset), static_cast<double>(width), static_cast<double>(height),
            static_cast<double>(format), static_cast<double>(type), ptr(pixels)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glUniform1f(GLint location, GLfloat v0) {
    // Scalar uniform setters log their values as arguments; the array forms copy their values into
    // call.values instead.
    record("glUniform1f", {static_cast<double>(location), static_cast<double>(v0)}, nullptr);
}

GL_APICALL void GL_APIENTRY glUniform1fv(GLint location, GLsizei count, const GLfloat* value) {
    auto& c = record("glUniform1fv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    // Copies count times the component count, here one per element; count 3 logs three values in
    // order.
    for (GLsizei i = 0; value && i < count * 1; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform1i(GLint location, GLint v0) {
    record("glUniform1i", {static_cast<double>(location), static_cast<double>(v0)}, nullptr);
}

GL_APICALL void GL_APIENTRY glUniform1iv(GLint location, GLsizei count, const GLint* value) {
    auto& c = record("glUniform1iv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    for (GLsizei i = 0; value && i < count * 1; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1) {
    record("glUniform2f", {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1)}, nullptr);
}

GL_APICALL void GL_APIENTRY glUniform2fv(GLint location, GLsizei count, const GLfloat* value) {
    auto& c = record("glUniform2fv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    // Two components per element: count 2 on glUniform2fv copies four values.
    for (GLsizei i = 0; value && i < count * 2; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform2i(GLint location, GLint v0, GLint v1) {
    record("glUniform2i", {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1)}, nullptr);
}

GL_APICALL void GL_APIENTRY glUniform2iv(GLint location, GLsizei count, const GLint* value) {
    auto& c = record("glUniform2iv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    for (GLsizei i = 0; value && i < count * 2; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
    record("glUniform3f",
           {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(v2)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glUniform3fv(GLint location, GLsizei count, const GLfloat* value) {
    auto& c = record("glUniform3fv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    for (GLsizei i = 0; value && i < count * 3; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform3i(GLint location, GLint v0, GLint v1, GLint v2) {
    record("glUniform3i",
           {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(v2)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glUniform3iv(GLint location, GLsizei count, const GLint* value) {
    auto& c = record("glUniform3iv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    for (GLsizei i = 0; value && i < count * 3; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    record("glUniform4f",
           {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(v2),
            static_cast<double>(v3)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    auto& c = record("glUniform4fv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    // Four components per element: count 2 copies eight values.
    for (GLsizei i = 0; value && i < count * 4; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3) {
    record("glUniform4i",
           {static_cast<double>(location), static_cast<double>(v0), static_cast<double>(v1), static_cast<double>(v2),
            static_cast<double>(v3)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glUniform4iv(GLint location, GLsizei count, const GLint* value) {
    auto& c = record("glUniform4iv", {static_cast<double>(location), static_cast<double>(count), ptr(value)}, nullptr);
    for (GLsizei i = 0; value && i < count * 4; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    auto& c =
        record("glUniformMatrix2fv",
               {static_cast<double>(location), static_cast<double>(count), static_cast<double>(transpose), ptr(value)},
               nullptr);
    // Matrices copy their elements as given, 4, 9 or 16 per matrix; transpose is only logged and
    // the values are not reordered.
    for (GLsizei i = 0; value && i < count * 4; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    auto& c =
        record("glUniformMatrix3fv",
               {static_cast<double>(location), static_cast<double>(count), static_cast<double>(transpose), ptr(value)},
               nullptr);
    for (GLsizei i = 0; value && i < count * 9; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                               const GLfloat* value) {
    auto& c =
        record("glUniformMatrix4fv",
               {static_cast<double>(location), static_cast<double>(count), static_cast<double>(transpose), ptr(value)},
               nullptr);
    // count 2 copies 32 floats.
    for (GLsizei i = 0; value && i < count * 16; ++i) c.values.push_back(static_cast<double>(value[i]));
}

GL_APICALL void GL_APIENTRY glUseProgram(GLuint program) {
    record("glUseProgram", {static_cast<double>(program)}, nullptr);
}

GL_APICALL void GL_APIENTRY glValidateProgram(GLuint program) {
    record("glValidateProgram", {static_cast<double>(program)}, nullptr);
}

GL_APICALL void GL_APIENTRY glVertexAttrib1f(GLuint index, GLfloat x) {
    record("glVertexAttrib1f", {static_cast<double>(index), static_cast<double>(x)}, nullptr);
}

GL_APICALL void GL_APIENTRY glVertexAttrib1fv(GLuint index, const GLfloat* v) {
    auto& c = record("glVertexAttrib1fv", {static_cast<double>(index), ptr(v)}, nullptr);
    // The vector forms read a fixed number of components, one to four as the name says, into
    // values and log the address in args.
    for (int i = 0; v && i < 1; ++i) c.values.push_back(v[i]);
}

GL_APICALL void GL_APIENTRY glVertexAttrib2f(GLuint index, GLfloat x, GLfloat y) {
    record("glVertexAttrib2f", {static_cast<double>(index), static_cast<double>(x), static_cast<double>(y)}, nullptr);
}

GL_APICALL void GL_APIENTRY glVertexAttrib2fv(GLuint index, const GLfloat* v) {
    auto& c = record("glVertexAttrib2fv", {static_cast<double>(index), ptr(v)}, nullptr);
    for (int i = 0; v && i < 2; ++i) c.values.push_back(v[i]);
}

GL_APICALL void GL_APIENTRY glVertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    record("glVertexAttrib3f",
           {static_cast<double>(index), static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glVertexAttrib3fv(GLuint index, const GLfloat* v) {
    auto& c = record("glVertexAttrib3fv", {static_cast<double>(index), ptr(v)}, nullptr);
    for (int i = 0; v && i < 3; ++i) c.values.push_back(v[i]);
}

GL_APICALL void GL_APIENTRY glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    record("glVertexAttrib4f",
           {static_cast<double>(index), static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
            static_cast<double>(w)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glVertexAttrib4fv(GLuint index, const GLfloat* v) {
    auto& c = record("glVertexAttrib4fv", {static_cast<double>(index), ptr(v)}, nullptr);
    for (int i = 0; v && i < 4; ++i) c.values.push_back(v[i]);
}

GL_APICALL void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void* pointer) {
    // Only the attribute layout is logged; the pointer appears as an address and nothing is read
    // from it, whether it is an offset into a bound buffer or client memory.
    record("glVertexAttribPointer",
           {static_cast<double>(index), static_cast<double>(size), static_cast<double>(type),
            static_cast<double>(normalized), static_cast<double>(stride), ptr(pointer)},
           nullptr);
}

GL_APICALL void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // Viewport and scissor are logged but not stored, so glGetIntegerv(GL_VIEWPORT) keeps
    // answering what integers() holds.
    record("glViewport",
           {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)},
           nullptr);
}

}  // extern "C"
