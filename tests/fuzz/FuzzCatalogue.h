// The game's catalogue, which the peer-model check holds models against, for fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/files/FileUtils.h"
#include "game/match/model/XJGameItemCatalog.h"

namespace dk::fuzz {

// The catalogue is in the build folder, beside the target, whatever folder the target runs from;
// without it the check refuses every model, so the target stops rather than test nothing.
inline void useCatalogueBesideTarget() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    dk::FileUtils::getInstance()->setSearchPaths({(exe.parent_path() / "res").string() + "/"});
    if (XJGameItemCatalog::getFields().empty()) {
        std::fprintf(stderr, "no game catalogue in %s/res (the game_data target makes it)\n",
                     exe.parent_path().c_str());
        std::abort();
    }
}

}  // namespace dk::fuzz
