#pragma once
// Least stand-in for a program state: holds its program, the node it is bound to and float uniform
// values, and applies them with the built-in matrices. Attribute values and the other uniform kinds
// arrive with the full class.
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/math/Mat4.h"

namespace dk {

class GLProgram;
class Node;

class GLProgramState : public Ref {
public:
    // The one shared state of the program (the cache holds a reference); null for a null program.
    static GLProgramState* getOrCreateForProgram(GLProgram* program);
    // The shared state of the program the program cache holds under the key; null when it holds none.
    static GLProgramState* getOrCreateForProgramName(const std::string& key);
    static GLProgramState* create(GLProgram* program);

    ~GLProgramState() override;
    GLProgram* getGLProgram() const { return _program; }
    void setNodeBinding(Node* node) { _node = node; }
    Node* getNodeBinding() const { return _node; }

    void setUniformFloat(const std::string& name, float value) { _floats[name] = value; }
    // Uses the program and sets the built-in matrices and the stored uniforms.
    void apply(const Mat4& modelView);

private:
    GLProgram* _program = nullptr;
    Node* _node = nullptr;
    std::map<std::string, float> _floats;
};

}  // namespace dk
