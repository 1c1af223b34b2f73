#include "game/presentation/fields/XJClassicFScene.h"

#include "game/match/world/XJMovBasketStruct.h"

XJClassicFScene* XJClassicFScene::create() { return createScene<XJClassicFScene>(); }

void XJClassicFScene::addBasketStructure(XJMovBasketStruct* structure, dk::Node* layer) {
    if (structure && layer) {
        layer->addChild(structure, 10);
    }
}
