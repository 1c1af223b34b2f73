/*
 * Factory for the street field, built through the shared createScene template.
 */
#include "game/presentation/XJStreetFScene.h"

XJStreetFScene* XJStreetFScene::create() { return createScene<XJStreetFScene>(); }
