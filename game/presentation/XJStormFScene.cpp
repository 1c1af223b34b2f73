/*
 * Factory for the storm field, built through the shared createScene template.
 */
#include "game/presentation/XJStormFScene.h"

XJStormFScene* XJStormFScene::create() { return createScene<XJStormFScene>(); }
