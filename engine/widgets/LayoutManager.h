#pragma once

#include "engine/core/base/Ref.h"

namespace dk::ui {

class LayoutProtocol;

// Places the children of a layout in one pass. Managers set positions only, never sizes, and keep
// nothing from one pass to the next.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

}  // namespace dk::ui
