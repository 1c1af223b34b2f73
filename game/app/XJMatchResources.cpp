/*
 * Loads everything a match reads from one resource folder. load() first confirms the folder holds
 * the field catalogue. It then sets the search paths and content scale from the window width, and
 * only after that loads sheets, shapes, programs and particles, whose lookups go through those
 * paths. defaultFolder() gives the folder beside the running executable.
 */
#include "game/app/XJMatchResources.h"

#include <filesystem>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/world/XJShapeCache.h"

namespace XJMatchResources {

namespace {

// Each name is loaded as name.webp for the texture and name.plist for its frames.
constexpr const char* kSheets[] = {"menu",      "menu_items", "menu_challenges", "storm_f",
                                   "classic_f", "street_f",   "jupiter_f",       "gameplay"};

struct Program {
    const char* file;
    const char* name;
};
constexpr Program kPrograms[] = {{"shaders/greyScale.fsh", "greyScale"}, {"shaders/pwbgra.fsh", "pwbgra"}};

// Frames are added only when the picture loaded, and they are bound to that texture; a missing
// picture skips the plist as well.
void loadSheet(dk::Director* director, const std::string& name) {
    dk::Texture2D* texture = director->getTextureCache()->addImage(name + ".webp");
    if (!texture) {
        dk::log("resources: no picture for the sheet %s", name.c_str());
        return;
    }
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist", texture);
}

void loadProgram(const Program& program) {
    auto* cache = dk::GLProgramCache::getInstance();
    // A program already cached under its name is kept, so a second load() builds nothing again; an
    // empty or missing source file is logged as a failed build.
    if (cache->getGLProgram(program.name)) return;
    const std::string source = dk::FileUtils::getInstance()->getStringFromFile(program.file);
    dk::GLProgram* linked = source.empty()
        ? nullptr
        : dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert, source.c_str());
    if (!linked) {
        dk::log("resources: the program %s did not build", program.name);
        return;
    }
    cache->addGLProgram(linked, program.name);
}

}  // namespace

std::string defaultFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link the relative path "res" is returned, which resolves against the working
    // directory.
    if (error) return "res";
    return (exe.parent_path() / "res").string();
}

bool load(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / "fields" / "main_fields.json", error)) {
        dk::log("resources: %s holds no field catalogue (fields/main_fields.json)", folder.c_str());
        return false;
    }
    dk::Director* director = dk::Director::getInstance();
    dk::GLView* view = director->getOpenGLView();
    // No view counts as narrow. For example, a frame 1600 wide gets folder/hd, folder/sd, folder
    // and scale 2, while one 1280 wide gets folder/sd, folder and scale 1.
    const bool wide = view && view->getFrameSize().width >= 1500.0f;
    std::vector<std::string> paths;
    if (wide) paths.push_back(folder + "/hd");
    paths.push_back(folder + "/sd");
    paths.push_back(folder);
    dk::FileUtils::getInstance()->setSearchPaths(paths);
    director->setContentScaleFactor(wide ? 2.0f : 1.0f);

    for (const char* sheet : kSheets) loadSheet(director, sheet);
    XJShapeCache::getInstance()->addShapesWithFile("shapes/shapes.plist", 2.0f);
    for (const Program& program : kPrograms) loadProgram(program);
    XJParticleManager::getInstance()->addParticleSystem(XJParticleManager::kFireFile, XJParticleManager::kFire);
    return true;
}

}  // namespace XJMatchResources
