#pragma once
// Least stand-in for the storm field scene until the match presentation lands: no decoration.
#include "game/presentation/fields/XJGameplayScene.h"

class XJStormFScene : public XJGameplayScene {
public:
    static XJStormFScene* create();
    int getFieldType() const override { return 3; }

private:
    friend class XJGameplayScene;
    XJStormFScene() = default;
};
