/*
 * Linear layout parameters add a gravity to the base margin, and they clone as the linear class so
 * the gravity survives a copy.
 */
#include "engine/widgets/LinearLayoutParameter.h"

#include <new>

namespace dk::ui {

LinearLayoutParameter* LinearLayoutParameter::create() {
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    if (parameter) parameter->autorelease();
    return parameter;
}

LinearLayoutParameter::~LinearLayoutParameter() = default;

// Creating a linear instance here is what makes the inherited clone return a
// LinearLayoutParameter.
LayoutParameter* LinearLayoutParameter::createCloneInstance() { return create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    // A model of another parameter class passes on only its margin.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) _linearGravity = linear->_linearGravity;
}

}  // namespace dk::ui
