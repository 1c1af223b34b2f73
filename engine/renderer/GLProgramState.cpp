/*
 * Builds and feeds shared program states. The static lookups resolve a key through the program
 * cache and hand the program to the program-state cache, which makes one state per program and
 * calls init on it. init copies the program's vertex attributes and user uniforms into value
 * records, keyed by location with a name index beside them. refreshLocations re-reads those
 * records from the program while the dirty flag is set, and every apply and uniform lookup calls
 * it first. apply makes the program current with its built-in uniforms, enables the attribute
 * arrays in the mask, then uploads each attribute and uniform value.
 */
#include "engine/renderer/GLProgramState.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

// Shared by every state; setNodeBinding asks them in vector order.
std::vector<GLProgramState::AutoBindingResolver*> GLProgramState::s_customAutoBindingResolvers;

GLProgramState* GLProgramState::getOrCreateForProgramName(const std::string& programName, Texture2D* texture) {
    // A nonzero alpha texture name marks a texture whose alpha is held in a second texture; only
    // the three keys below have companion variants, and any other key falls through unchanged.
    if (texture && texture->getAlphaTextureName() != 0) {
        if (programName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) {
            return getOrCreateForProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR);
        }
        if (programName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) {
            return getOrCreateForProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP);
        }
        if (programName == GLProgram::SHADER_UI_GRAY_SCALE) {
            return getOrCreateForProgramName(GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP);
        }
    }
    return getOrCreateForProgramName(programName);
}

GLProgramState* GLProgramState::getOrCreateForProgramName(const std::string& programName) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    if (!program) return nullptr;
    return getOrCreateForProgram(program);
}

GLProgramState* GLProgramState::getOrCreateForProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto* cache = GLProgramStateCache::getInstance();
    // A cache that could not be allocated gives null rather than a state.
    return cache ? cache->getGLProgramState(program) : nullptr;
}

GLProgramState::GLProgramState() {
    _uniformsByName.max_load_factor(1.0f);
    _uniforms.max_load_factor(1.0f);
    _attributes.max_load_factor(1.0f);
    _boundTextureUnits.max_load_factor(1.0f);
    _autoBindings.max_load_factor(1.0f);
}

GLProgramState::~GLProgramState() {
    _uniforms.clear();
    _attributes.clear();
}

bool GLProgramState::init(GLProgram* program) {
    // The program-state cache calls this once, right after constructing the state.
    _glprogram.reset(program);
    for (auto& [name, attrib] : program->getVertexAttribs()) {
        // Each attribute value starts from the program's attribute record, looked up by name;
        // refreshLocations replaces it later.
        _attributes.emplace(name, AttributeValue(program->getAttribute(name)));
        (void)attrib;
    }
    for (auto& [name, uniform] : program->getUserUniforms()) {
        Uniform* record = program->getUniform(name);
        // Values are keyed by location; _uniformsByName maps each name to that key so the setters
        // can reach a value by name.
        _uniforms.emplace(uniform.location, UniformValue(record, program));
        _uniformsByName[name] = uniform.location;
    }
    return true;
}

void GLProgramState::refreshLocations() {
    // Runs its body only while the flag is set; once it has run, every later call returns here at
    // once.
    if (!_uniformAttributeValueDirty) return;
    for (auto& [name, location] : _uniformsByName) {
        auto it = _uniforms.find(location);
        if (it != _uniforms.end()) it->second.setUniform(_glprogram->getUniform(name));
    }
    // The mask is rebuilt from nothing: each enabled attribute that has a record sets the bit of
    // its index modulo 32, so index 3 gives 0x8 and index 33 gives 0x2.
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes) {
        value.setVertexAttrib(_glprogram->getAttribute(name));
        if (value.isEnabled() && value.getVertexAttrib()) {
            _vertexAttribsFlags |= 1u << (value.getVertexAttrib()->index % 32);
        }
    }
    _uniformAttributeValueDirty = false;
}

// glUniform calls act on the current program, so the program is made current before uniforms are
// uploaded.
void GLProgramState::apply(const Mat4& modelView) {
    applyProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyProgram(const Mat4& modelView) {
    refreshLocations();
    _glprogram->use();
    _glprogram->setBuiltinUniforms(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags) {
    refreshLocations();
    // With no enabled attribute the GL arrays are left as they are and no attribute value is
    // applied.
    if (_vertexAttribsFlags == 0) return;
    // With false the caller enables the arrays itself; the values are still applied.
    if (applyAttribFlags) GLStateCache::enableVertexAttribs(_vertexAttribsFlags);
    for (auto& entry : _attributes) entry.second.apply();
}

void GLProgramState::applyUniforms() {
    refreshLocations();
    for (auto& entry : _uniforms) entry.second.apply();
}

UniformValue* GLProgramState::getUniformValue(const std::string& name) {
    refreshLocations();
    // Two steps, name to location, then location to value; a miss at either step gives null.
    auto byName = _uniformsByName.find(name);
    if (byName == _uniformsByName.end()) return nullptr;
    auto it = _uniforms.find(byName->second);
    return it == _uniforms.end() ? nullptr : &it->second;
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value) {
    // A name with no value record makes the setter do nothing.
    if (auto* v = getUniformValue(uniformName)) v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value) {
    if (auto* v = getUniformValue(uniformName)) v->setVec2(value);
}

void GLProgramState::setNodeBinding(Node* node) {
    _nodeBinding = node;
    // For each automatic binding, the resolvers are asked in turn until one returns true; a
    // binding no resolver takes is left alone.
    for (const auto& [uniformName, binding] : _autoBindings) {
        for (auto* resolver : s_customAutoBindingResolvers) {
            if (resolver->resolveAutoBinding(this, node, uniformName, binding)) break;
        }
    }
}

}  // namespace dk
