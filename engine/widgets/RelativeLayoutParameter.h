#pragma once
#include <cstdint>
#include <string>

#include "engine/widgets/LayoutParameter.h"

namespace dk::ui {

// Placement against the layout's edges or against a sibling found by name. Siblings refer to a
// widget by its relative name; the widget names the sibling it is placed against by the
// relative-to name.
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign : std::int32_t {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER = 4,
        PARENT_CENTER = 5,
        PARENT_RIGHT_CENTER = 6,
        PARENT_BOTTOM_LEFT = 7,
        PARENT_BOTTOM_CENTER = 8,
        PARENT_BOTTOM_RIGHT = 9,
        ABOVE_LEFT_ALIGNED = 10,
        ABOVE_CENTERED = 11,
        ABOVE_RIGHT_ALIGNED = 12,
        LEFT_OF_TOP_ALIGNED = 13,
        LEFT_OF_CENTERED = 14,
        LEFT_OF_BOTTOM_ALIGNED = 15,
        RIGHT_OF_TOP_ALIGNED = 16,
        RIGHT_OF_CENTERED = 17,
        RIGHT_OF_BOTTOM_ALIGNED = 18,
        BELOW_LEFT_ALIGNED = 19,
        BELOW_CENTERED = 20,
        BELOW_RIGHT_ALIGNED = 21,
    };

    // Zero margin, no alignment, no names, not put; null when allocation fails.
    static RelativeLayoutParameter* create();

    ~RelativeLayoutParameter() override;

    LayoutParameter* createCloneInstance() override;
    // The margin always; the alignment and both names when the model is relative too. The put flag
    // belongs to the layout pass in progress and is never copied.
    void copyProperties(LayoutParameter* model) override;

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    // Placed already in the current layout pass.
    void setPut(bool put) { _put = put; }
    bool isPut() const { return _put; }

protected:
    RelativeLayoutParameter() : LayoutParameter(Type::RELATIVE) {}

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;
};

}  // namespace dk::ui
