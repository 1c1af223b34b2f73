/*
 * Works like CallFunc but passes the current target, which is null whenever the action is not
 * running.
 */
#include "engine/scene/actions/CallFuncN.h"

#include <new>

namespace dk {

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    action->_functionN = function;
    action->autorelease();
    return action;
}

CallFuncN* CallFuncN::clone() const { return create(_functionN); }

void CallFuncN::execute() {
    if (_functionN) _functionN(_target);
}

}  // namespace dk
