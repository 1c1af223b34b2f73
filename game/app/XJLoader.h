#pragma once
// Loads a list of resources behind the loading scene: sprite-sheet images on the texture cache's
// loader thread, physics shapes and fragment shaders at once, particle systems once every sheet is
// in. It moves the scene's bar as each resource comes in and, when everything is in and the bar has
// stopped, calls its finished callback. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "game/services/XJWeakNodeRef.h"

namespace dk {
class Texture2D;
class TextureCache;
}  // namespace dk

class XJLoaderScene;

class XJLoader {
public:
    enum class ResourceType : int {
        // The sheet's image is the path's base name + ".png".
        SPRITE_SHEET_PNG = 1,
        // The sheet's image is the path's base name + ".webp".
        SPRITE_SHEET_WEBP = 2,
        // The sheet's image is the path's base name + ".pvr.dkz": the texture as the GPU takes it, in
        // the engine's container, which unpacks at memory speed.
        SPRITE_SHEET_PVR_DKZ = 7,
        PHYSICS_SHAPES = 4,
        FRAGMENT_SHADER = 5,
        PARTICLE_SYSTEM = 6,
    };

    struct Resource {
        // Found through the search paths.
        std::string path;
        // The name the loaded thing is registered under (GL program, particle system); sheets keep
        // their frames' own names.
        std::string key;
        ResourceType type;
        // A sheet whose pixels wait in their file until something draws with them (a field's sheets
        // load with the field); its frames and its step come at once. Only sheets of type
        // SPRITE_SHEET_PVR_DKZ can wait: others, and any whose file cannot announce its texture, load
        // as usual.
        bool onFirstUse = false;
    };

    // The GL programs the start-up list registers.
    static constexpr const char* kGreyScaleProgram = "greyScale";
    static constexpr const char* kBgraProgram = "pwbgra";

    // The game's loader, made on first use and never destroyed.
    static XJLoader* getInstance();

    // A loader of its own, asking the given texture cache for its images (null: the director's).
    explicit XJLoader(dk::TextureCache* textures = nullptr);
    // Neither the images still on their way nor the scene it followed call back any more.
    ~XJLoader();
    XJLoader(const XJLoader&) = delete;
    XJLoader& operator=(const XJLoader&) = delete;

    // Makes a new loading scene the director's first scene and follows it with the progress.
    void showLoadingScreen();
    // Follows the given scene with the progress (showLoadingScreen runs a new one through here).
    void showLoadingScreen(XJLoaderScene* scene);

    // Starts loading the list; `finished` runs once everything is in and the bar has stopped.
    void loadResources(const std::vector<Resource>& resources, std::function<void()> finished);

    // The path up to its first "." followed by the extension; a path without "." gets it appended.
    static std::string replaceExtension(const std::string& path, const std::string& extension);

    // Hands the image to the texture cache; it comes back through onTextureLoaded.
    void loadImageAsync(const std::string& image, ResourceType type);
    // A sheet's frames are added with the texture it got (none when the image is missing or did not
    // decode, which is logged); either way the sheet counts as loaded.
    void onTextureLoaded(dk::Texture2D* texture, const std::string& image, bool isSheet);

    // One more resource is in; the particle systems follow the last sheet image.
    void step();
    // The loading scene shows loaded / total.
    void updateProgress();

    int getTotal() const { return total_; }
    int getLoaded() const { return loaded_; }
    int getTexturesRequested() const { return texturesRequested_; }
    int getTexturesDone() const { return texturesDone_; }
    // The scene on show, or null.
    XJLoaderScene* getScene() const;

    // What loadResources was given to call at the end; kept after it ran.
    std::function<void()> finished;

private:
    void loadDeferred();
    void onBarStopped();
    dk::TextureCache* textureCache() const;

    int total_ = 0;
    int loaded_ = 0;
    int texturesRequested_ = 0;
    int texturesDone_ = 0;
    // Particle systems waiting for the sheet images.
    std::vector<Resource> deferred_;
    bool sceneShown_ = false;
    // The director owns the scene; this clears itself when the scene goes.
    XJWeakNodeRef<XJLoaderScene> scene_;
    dk::TextureCache* textures_ = nullptr;
    // Images asked for and not yet back; their callbacks are dropped when the loader goes.
    std::vector<std::string> pendingImages_;
};

// Builds a GL program from the engine's textured vertex stage (projection only) and the fragment
// source in the entry's file, and registers it under the key. A missing file or a source that does
// not build registers nothing.
void registerShaderProgram(const std::string& key, const XJLoader::Resource& entry);
