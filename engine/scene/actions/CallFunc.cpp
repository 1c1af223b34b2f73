/*
 * Wraps a copied callback in an instant action. Each update calls it if one is set, and a clone
 * carries the same function.
 */
#include "engine/scene/actions/CallFunc.h"

#include <new>

namespace dk {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* action = new (std::nothrow) CallFunc();
    if (!action) return nullptr;
    action->_function = function;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const { return create(_function); }

void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    if (_function) _function();
}

}  // namespace dk
