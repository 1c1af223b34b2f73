#pragma once

#include "engine/widgets/LayoutManager.h"

namespace dk::ui {

// A column from the layout's top edge down: each child with a linear parameter goes below the
// previous one's bottom edge and its bottom margin; gravity picks the left, the right or the
// horizontal centre.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    // Null when allocation fails.
    static LinearVerticalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

}  // namespace dk::ui
