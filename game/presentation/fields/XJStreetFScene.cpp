#include "game/presentation/fields/XJStreetFScene.h"

XJStreetFScene* XJStreetFScene::create() { return createScene<XJStreetFScene>(); }
