#pragma once
#include <cstdint>

#include "engine/core/base/Ref.h"
#include "engine/widgets/Margin.h"

namespace dk::ui {

// What a widget tells the layout it sits in about its placement. A widget keeps one parameter per
// kind; the layout's manager reads the one of the kind it understands.
class LayoutParameter : public Ref {
public:
    enum class Type : std::int32_t { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // A parameter of no particular kind with a zero margin; null when allocation fails.
    static LayoutParameter* create();

    ~LayoutParameter() override;

    // A new, autoreleased parameter of the same class with the same properties.
    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

protected:
    LayoutParameter() = default;
    explicit LayoutParameter(Type type) : _layoutParameterType(type) {}

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

}  // namespace dk::ui
