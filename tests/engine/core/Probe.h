#pragma once
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"

namespace dk::test {

// An engine object that records its destruction by name, and may autorelease another object from its
// destructor (the case pools must survive).
class Probe : public Ref {
public:
    Probe(std::vector<std::string>* destroyed, std::string name, Ref* autoreleaseOnDestroy = nullptr)
        : _destroyed(destroyed), _name(std::move(name)), _autoreleaseOnDestroy(autoreleaseOnDestroy) {}
    ~Probe() override {
        _destroyed->push_back(_name);
        if (_autoreleaseOnDestroy != nullptr) {
            _autoreleaseOnDestroy->autorelease();
        }
    }

private:
    std::vector<std::string>* _destroyed;
    std::string _name;
    Ref* _autoreleaseOnDestroy;
};

}  // namespace dk::test
