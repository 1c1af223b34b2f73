#pragma once
#include <cstdint>

#include "engine/widgets/LayoutParameter.h"

namespace dk::ui {

// Placement in a row or a column: the margins, and which edge (or centre line) of the layout the
// widget keeps to across the direction of the row or column.
class LinearLayoutParameter : public LayoutParameter {
public:
    enum class LinearGravity : std::int32_t {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    // Zero margin, no gravity; null when allocation fails.
    static LinearLayoutParameter* create();

    ~LinearLayoutParameter() override;

    LayoutParameter* createCloneInstance() override;
    // The margin always; the gravity when the model is linear too.
    void copyProperties(LayoutParameter* model) override;

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

protected:
    LinearLayoutParameter() : LayoutParameter(Type::LINEAR) {}

    LinearGravity _linearGravity = LinearGravity::NONE;
};

}  // namespace dk::ui
