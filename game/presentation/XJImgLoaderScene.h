#pragma once
// An empty black scene over the visible area, shown for a moment between two screens.
#include "engine/scene/Scene.h"

class XJImgLoaderScene : public dk::Scene {
public:
    // Null when init fails.
    static XJImgLoaderScene* create();

    bool init() override;

protected:
    XJImgLoaderScene() = default;
};
