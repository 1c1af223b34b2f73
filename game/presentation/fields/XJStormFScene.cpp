#include "game/presentation/fields/XJStormFScene.h"

XJStormFScene* XJStormFScene::create() { return createScene<XJStormFScene>(); }
