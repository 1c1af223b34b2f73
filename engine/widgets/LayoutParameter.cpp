/*
 * Creates, clones and copies plain layout parameters. Cloning goes through two virtual steps, so a
 * subclass clones as its own class and copies its own fields.
 */
#include "engine/widgets/LayoutParameter.h"

#include <new>

namespace dk::ui {

LayoutParameter* LayoutParameter::create() {
    auto* parameter = new (std::nothrow) LayoutParameter();
    // On success the caller gets an autoreleased object and takes no ownership unless it retains
    // it.
    if (parameter) parameter->autorelease();
    return parameter;
}

LayoutParameter::~LayoutParameter() = default;

LayoutParameter* LayoutParameter::clone() {
    // The virtual step makes an instance of the dynamic class, and the virtual copy then fills in
    // every field that class knows.
    LayoutParameter* copy = createCloneInstance();
    if (copy) copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance() { return create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
    // A null model leaves the margin unchanged.
    if (model) _margin = model->_margin;
}

}  // namespace dk::ui
