#pragma once
// Least stand-in for the jupiter field scene until the match presentation lands: no decoration.
#include "game/presentation/fields/XJGameplayScene.h"

class XJJupiterFScene : public XJGameplayScene {
public:
    static XJJupiterFScene* create();
    int getFieldType() const override { return 2; }
    // The moving basket structure stands behind the field, at z 10 of the background.
    void addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) override;

private:
    friend class XJGameplayScene;
    XJJupiterFScene() = default;
};
