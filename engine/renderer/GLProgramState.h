#pragma once
// Least stand-in for a program state: holds its program and the node it is bound to.
#include <string>

#include "engine/core/Ref.h"

namespace dk {

class GLProgram;
class Node;

class GLProgramState : public Ref {
public:
    // The one shared state of the program (the cache holds a reference); null for a null program.
    static GLProgramState* getOrCreateForProgram(GLProgram* program);
    static GLProgramState* create(GLProgram* program);
    // The shared state of the program cached under the key; null while no programs are built.
    static GLProgramState* getOrCreateForProgramName(const std::string& key);

    ~GLProgramState() override;
    GLProgram* getGLProgram() const { return _program; }
    void setNodeBinding(Node* node) { _node = node; }
    Node* getNodeBinding() const { return _node; }

private:
    GLProgram* _program = nullptr;
    Node* _node = nullptr;
};

}  // namespace dk
