#pragma once
// A program paired with values for its user uniforms and vertex attributes, so a draw can make the
// program current and feed it in one call. States are shared: the program-state cache hands out one
// per program, so every node drawn with a program sees the same values. GL thread only.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Vec2.h"
#include "engine/renderer/AttributeValue.h"
#include "engine/renderer/UniformValue.h"

namespace dk {

class GLProgram;
class Node;
class Texture2D;

class GLProgramState : public Ref {
public:
    // Offered the automatic bindings of a state when a node is bound to it.
    class AutoBindingResolver {
    public:
        virtual ~AutoBindingResolver() = default;
        virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                        const std::string& autoBinding) = 0;
    };

    // The shared state of a built-in program key; for a texture with a separate alpha texture the
    // three colour keys switch to their alpha-companion variants. Null for an unknown key.
    // Borrowed: the program-state cache holds the state. Engine thread only, like every member.
    static GLProgramState* getOrCreateForProgramName(const std::string& programName, Texture2D* texture);
    static GLProgramState* getOrCreateForProgramName(const std::string& programName);
    // The shared state of the program (held by the program-state cache); null for a null program.
    static GLProgramState* getOrCreateForProgram(GLProgram* program);

    GLProgramState();
    ~GLProgramState() override;
    GLProgramState(const GLProgramState&) = delete;
    GLProgramState& operator=(const GLProgramState&) = delete;

    bool init(GLProgram* program);

    // Program current, built-ins from the model-view, then attributes and user uniforms.
    void apply(const Mat4& modelView);
    void applyProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    std::uint32_t getVertexAttribMask() const { return _vertexAttribsFlags; }
    // Null for a name the program has no user uniform of (built-in "DK_" names included).
    UniformValue* getUniformValue(const std::string& name);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);

    // Records the node (not retained) and offers it to the automatic-binding resolvers.
    void setNodeBinding(Node* node);
    // Borrowed; not retained.
    Node* getNodeBinding() const { return _nodeBinding; }

    // Borrowed; the state retains its program.
    GLProgram* getGLProgram() const { return _glprogram; }

private:
    void refreshLocations();

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, AttributeValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;  // units 0-3 belong to the built-in samplers
    std::uint32_t _vertexAttribsFlags = 0;
    RefPtr<GLProgram> _glprogram;
    Node* _nodeBinding = nullptr;
    std::unordered_map<std::string, std::string> _autoBindings;

    static std::vector<AutoBindingResolver*> s_customAutoBindingResolvers;
};

}  // namespace dk
