#pragma once
// Least stand-in for a program state: holds its program and the node it is bound to; its attribute
// values are never enabled.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/math/Mat4.h"

namespace dk {

class GLProgram;
class Node;

class GLProgramState : public Ref {
public:
    // The one shared state of the program (the cache holds a reference); null for a null program.
    static GLProgramState* getOrCreateForProgram(GLProgram* program);
    static GLProgramState* create(GLProgram* program);

    ~GLProgramState() override;
    GLProgram* getGLProgram() const { return _program; }
    void setNodeBinding(Node* node) { _node = node; }
    // No attribute value is ever enabled here: the mask stays 0 and applying them does nothing.
    std::uint32_t getVertexAttribMask() const { return 0; }
    void applyAttributes(bool /*applyAttribFlags*/) {}
    // Uses the program with its built-in uniforms for the model-view; no user uniforms exist yet.
    void apply(const Mat4& modelView);
    Node* getNodeBinding() const { return _node; }

private:
    GLProgram* _program = nullptr;
    Node* _node = nullptr;
};

}  // namespace dk
