#include "game/presentation/fields/XJJupiterFScene.h"

#include "game/match/world/XJMovBasketStruct.h"

XJJupiterFScene* XJJupiterFScene::create() { return createScene<XJJupiterFScene>(); }

void XJJupiterFScene::addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) {
    if (structure && layer) {
        layer->addChild(structure, 10);
    }
}
