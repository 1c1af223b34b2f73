#pragma once
// Least stand-in for the classic field scene until the match presentation lands: no decoration.
#include "game/presentation/fields/XJGameplayScene.h"

class XJClassicFScene : public XJGameplayScene {
public:
    static XJClassicFScene* create();
    int getFieldType() const override { return 0; }
    // The moving basket structure stands behind the field, at z 10 of the background.
    void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) override;

private:
    friend class XJGameplayScene;
    XJClassicFScene() = default;
};
