#pragma once

#include "engine/widgets/LayoutManager.h"

namespace dk::ui {

// A row from the layout's left edge: each widget with a linear parameter follows the previous one's
// right edge and its right margin; gravity picks the top, the bottom or the vertical centre.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    // Null when allocation fails.
    static LinearHorizontalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

}  // namespace dk::ui
