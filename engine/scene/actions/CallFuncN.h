#pragma once
// Calls a function with the node the action runs on.
#include <functional>

#include "engine/scene/actions/CallFunc.h"

namespace dk {

class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void execute() override;

protected:
    CallFuncN() = default;

private:
    std::function<void(Node*)> _functionN;
};

}  // namespace dk
