#pragma once
// Registry of GL programs by key. Placeholder: programs registered with addGLProgram only; the
// built-in programs arrive with the full class.

#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/core/StandInTrace.h"

namespace dk {

class GLProgram;

class GLProgramCache : public Ref {
public:
    static GLProgramCache* getInstance();
    static void destroyInstance();

    ~GLProgramCache() override;

    // The program stored under the key, or null.
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores the program under the key (retained), releasing the one it replaces.
    void addGLProgram(GLProgram* program, const std::string& key);

private:
    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace dk
