#pragma once
// Least stand-in for the street field scene until the match presentation lands: no decoration.
#include "game/presentation/fields/XJGameplayScene.h"

class XJStreetFScene : public XJGameplayScene {
public:
    static XJStreetFScene* create();
    int getFieldType() const override { return 1; }

private:
    friend class XJGameplayScene;
    XJStreetFScene() = default;
};
