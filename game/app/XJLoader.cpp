/*
 * Runs a resource list through two sets of counters: loaded_ counts every finished entry against
 * total_, while texturesRequested_ and texturesDone_ count only sheet images, whose completion
 * releases the particle systems held in deferred_. Images go to the texture cache asynchronously
 * or, for a waiting PVR sheet, come back at once; shapes and shaders load inline. Every completion
 * passes through step(), which moves the loading bar. The finished callback runs from onBarStopped
 * once loaded_ equals total_, either when the bar's animation ends or, with no scene shown,
 * straight from updateProgress.
 */
#include "game/app/XJLoader.h"

#include <algorithm>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/app/XJLoaderScene.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/world/XJShapeCache.h"

XJLoader* XJLoader::getInstance() {
    // The instance is never deleted, so the image callbacks and the scene callback that capture
    // this never outlive it.
    static XJLoader* instance = new XJLoader();
    return instance;
}

XJLoader::XJLoader(dk::TextureCache* textures) : textures_(textures) {}

XJLoader::~XJLoader() {
    // The director owns the scene, so it can outlive the loader; clearing the callback keeps its
    // next bar animation from calling onBarStopped on a destroyed loader.
    if (XJLoaderScene* scene = scene_.get()) scene->onUpdateFinished = nullptr;
    // The cache names a request after its image.
    if (dk::TextureCache* cache = pendingImages_.empty() ? nullptr : textureCache()) {
        for (const std::string& image : pendingImages_) cache->unbindImageAsync(image);
    }
}

XJLoaderScene* XJLoader::getScene() const { return scene_.get(); }

dk::TextureCache* XJLoader::textureCache() const {
    // The cache is looked up on each call rather than stored, so a loader built with null uses
    // whatever cache the director has at that moment.
    return textures_ ? textures_ : dk::Director::getInstance()->getTextureCache();
}

void XJLoader::showLoadingScreen() {
    XJLoaderScene* scene = XJLoaderScene::create();
    if (!scene) {
        // Loading still ends; it only goes unseen.
        dk::log("loader: the loading scene cannot be made");
        return;
    }
    dk::Director::getInstance()->runWithScene(scene);
    showLoadingScreen(scene);
}

void XJLoader::showLoadingScreen(XJLoaderScene* scene) {
    scene_.reset(scene);
    // sceneShown_ decides how the end is reached: with a scene, onBarStopped waits for the bar's
    // animation; with null, updateProgress calls it directly after every step.
    sceneShown_ = scene != nullptr;
    if (scene) scene->onUpdateFinished = [this] { onBarStopped(); };
}

void XJLoader::onBarStopped() {
    // Both checks are needed because the bar stops after updates that come before the last one,
    // and finished may be empty. finished is kept after it runs, so each call made while loaded_
    // equals total_ runs it again.
    if (loaded_ == total_ && finished) finished();
}

void XJLoader::loadResources(const std::vector<Resource>& resources, std::function<void()> finishedCallback) {
    // A list handed over before this one no longer counts: its images and particles are dropped.
    if (dk::TextureCache* cache = pendingImages_.empty() ? nullptr : textureCache()) {
        for (const std::string& image : pendingImages_) cache->unbindImageAsync(image);
    }
    pendingImages_.clear();
    deferred_.clear();
    // total_ counts every entry, particle systems included, so the bar reaches 1 only after
    // loadDeferred has run.
    total_ = static_cast<int>(resources.size());
    loaded_ = 0;
    texturesRequested_ = 0;
    texturesDone_ = 0;
    finished = std::move(finishedCallback);
    for (const Resource& entry : resources) {
        switch (entry.type) {
            case ResourceType::SPRITE_SHEET_PNG:
                ++texturesRequested_;
                loadImageAsync(replaceExtension(entry.path, ".png"), entry.type);
                break;
            case ResourceType::SPRITE_SHEET_WEBP:
                ++texturesRequested_;
                loadImageAsync(replaceExtension(entry.path, ".webp"), entry.type);
                break;
            case ResourceType::SPRITE_SHEET_PVR_DKZ: {
                ++texturesRequested_;
                const std::string image = replaceExtension(entry.path, ".pvr.dkz");
                // A waiting sheet that the cache can announce returns its texture now and
                // completes synchronously inside this walk; a null result, or onFirstUse false,
                // falls back to the asynchronous load.
                if (dk::Texture2D* texture = entry.onFirstUse ? textureCache()->addImageOnFirstUse(image) : nullptr) {
                    onTextureLoaded(texture, image, true);
                } else {
                    loadImageAsync(image, entry.type);
                }
                break;
            }
            case ResourceType::PHYSICS_SHAPES:
                // Shapes load inline and count at once through step().
                XJShapeCache::getInstance()->addShapesWithFile(entry.path, 2.0f);
                step();
                break;
            case ResourceType::FRAGMENT_SHADER:
                // step() runs whether or not the program was built, so a shader that fails still
                // counts toward total_.
                registerShaderProgram(entry.key, entry);
                step();
                break;
            case ResourceType::PARTICLE_SYSTEM:
                // Held until every requested sheet image is done; loaded_ moves for these entries
                // only inside loadDeferred.
                deferred_.push_back(entry);
                break;
            default:
                break;
        }
    }
    // Every image may already have come back during the walk (all cached or all missing): no later
    // step would then load the particle systems listed after them.
    if (texturesRequested_ == texturesDone_ && !deferred_.empty()) {
        loadDeferred();
        updateProgress();
    }
}

void XJLoader::loadImageAsync(const std::string& image, ResourceType type) {
    const bool isSheet = type == ResourceType::SPRITE_SHEET_PNG || type == ResourceType::SPRITE_SHEET_WEBP ||
        type == ResourceType::SPRITE_SHEET_PVR_DKZ;
    pendingImages_.push_back(image);
    // image is captured by value. The callback erases only its first match, so an image listed
    // twice keeps one pending entry until its second callback.
    textureCache()->addImageAsync(image, [this, image, isSheet](dk::Texture2D* texture) {
        if (auto it = std::find(pendingImages_.begin(), pendingImages_.end(), image); it != pendingImages_.end())
            pendingImages_.erase(it);
        onTextureLoaded(texture, image, isSheet);
    });
}

void XJLoader::onTextureLoaded(dk::Texture2D* texture, const std::string& image, bool isSheet) {
    if (isSheet) {
        const std::string plist = replaceExtension(image, ".plist");
        if (!texture)
            dk::log("loader: the sheet %s has no image: %s is missing or does not decode", plist.c_str(),
                    image.c_str());
        // The sheet counts as done even with a null texture, so a missing image cannot hold back
        // the particle systems or the finish.
        dk::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture);
        ++texturesDone_;
    }
    step();
}

std::string XJLoader::replaceExtension(const std::string& path, const std::string& extension) {
    // Cutting at the first dot keeps multi-part extensions whole: "ui.pvr.dkz" with ".plist" gives
    // "ui.plist". find returns npos on a path with no dot, and substr then keeps all of it.
    return path.substr(0, path.find('.')) + extension;
}

void XJLoader::step() {
    ++loaded_;
    // Particles load before the progress update, so the bar sees them in the same update: with 5
    // images and 3 particles, the last image takes loaded_ from 4 to 5, then to 8, and the bar
    // shows 1.
    if (texturesRequested_ == texturesDone_ && !deferred_.empty()) loadDeferred();
    updateProgress();
}

void XJLoader::loadDeferred() {
    // Taken out first: nothing loaded here may be loaded a second time.
    const std::vector<Resource> entries = std::exchange(deferred_, {});
    for (const Resource& entry : entries) {
        XJParticleManager::getInstance()->addParticleSystem(entry.path, entry.key);
        ++loaded_;
    }
}

void XJLoader::updateProgress() {
    if (XJLoaderScene* scene = scene_.get(); sceneShown_ && scene) {
        // A total_ of 0 maps to 1 instead of dividing by zero; 3 of 8 loaded shows 0.375.
        scene->updateUI(total_ > 0 ? static_cast<float>(loaded_) / static_cast<float>(total_) : 1.0f);
    } else if (!sceneShown_) {
        // No bar to wait for.
        onBarStopped();
    }
}

// Only entry.path is read from the entry; the name the program is registered under is the separate
// key argument.
void registerShaderProgram(const std::string& key, const XJLoader::Resource& entry) {
    dk::FileUtils* files = dk::FileUtils::getInstance();
    const std::string source = files->getStringFromFile(files->resolveFullPath(entry.path));
    if (source.empty()) return;
    dk::GLProgram* program =
        dk::GLProgram::createWithSource(dk::shaders::positionTextureColorNoMVPVert, source.c_str());
    if (!program) return;
    dk::GLProgramCache::getInstance()->addGLProgram(program, key);
}
