/*
 * Creates relative layout parameters and copies settings from a model. The base margin is copied
 * first; the alignment and both names follow only when the model is relative itself, so a model of
 * another kind leaves them unchanged.
 */
#include "engine/widgets/RelativeLayoutParameter.h"

#include <new>

namespace dk::ui {

RelativeLayoutParameter* RelativeLayoutParameter::create() {
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    if (parameter) parameter->autorelease();
    return parameter;
}

RelativeLayoutParameter::~RelativeLayoutParameter() = default;

LayoutParameter* RelativeLayoutParameter::createCloneInstance() { return create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

}  // namespace dk::ui
