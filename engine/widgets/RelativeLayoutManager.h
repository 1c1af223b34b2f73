#pragma once
#include <cstddef>

#include "engine/core/base/Vector.h"
#include "engine/core/math/Size.h"
#include "engine/widgets/LayoutManager.h"
#include "engine/widgets/Widget.h"

namespace dk::ui {

class RelativeLayoutParameter;

// Places each widget against the layout's edges or against a named sibling. A widget whose sibling
// is not placed yet waits for a later pass; there are as many passes as widgets, so every chain of
// references is resolved and a circular one leaves its widgets where they were.
class RelativeLayoutManager : public LayoutManager {
public:
    // Null when allocation fails.
    static RelativeLayoutManager* create();

    ~RelativeLayoutManager() override;

    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    void collectWidgets(LayoutProtocol* layout);
    // The first widget whose relative name is the one `parameter` refers to; remembers its parameter.
    Widget* findSibling(const RelativeLayoutParameter* parameter);
    // False while the sibling the widget is placed against has not been placed in this pass.
    bool computePosition(const Size& layoutSize, const RelativeLayoutParameter* parameter);
    void applyMargins(const RelativeLayoutParameter* parameter);

    Vector<Widget*> _widgets;
    std::size_t _passesLeft = 0;
    Widget* _placing = nullptr;
    float _finalX = 0.0f;
    float _finalY = 0.0f;
    RelativeLayoutParameter* _siblingParameter = nullptr;
};

}  // namespace dk::ui
