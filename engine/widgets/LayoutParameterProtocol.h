#pragma once

namespace dk::ui {

class LayoutParameter;

// Anything a layout manager can ask for its current layout parameter.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    // Null when none of the current kind is stored.
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

}  // namespace dk::ui
