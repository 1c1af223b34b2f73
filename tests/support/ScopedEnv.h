#pragma once
#include <cstdlib>
#include <string>

namespace dk::test {

// Sets an environment variable for one test and puts the old value (or its absence) back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        if (_had) _old = old;
        set(value);
    }
    ~ScopedEnv() {
        if (_had)
            setenv(_name, _old.c_str(), 1);
        else
            unsetenv(_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) { setenv(_name, value.c_str(), 1); }

private:
    const char* _name;
    std::string _old;
    bool _had = false;
};

}  // namespace dk::test
