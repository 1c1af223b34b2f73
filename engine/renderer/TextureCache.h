#pragma once
// Every texture made from an image file or image object, once, under a string key (a file's full
// path, so different names of one file share one texture). Files load on the main thread, or on a few
// loader threads side by side, whose decoded images a per-frame step on the main thread turns into
// textures, in the order they were asked for.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/images/Image.h"

namespace dk {

class TextureCache : public Ref {
public:
    // An ETC1 picture takes its alpha from the file of its path with this suffix.
    static const char* const s_etc1AlphaFileSuffix;

    // Owned by the director. Every member but the loader's own work runs on the engine thread.
    TextureCache();
    ~TextureCache() override;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    virtual std::string getDescription() const;

    // The cached or newly made texture of the file, or null when it cannot be read or uploaded. The
    // cache keeps the reference.
    Texture2D* addImage(const std::string& path);
    // The texture cached under the key, else a new one made from the image and cached under it.
    Texture2D* addImage(Image* image, const std::string& key);

    // The cached texture of the file, else a new one whose pixels stay in the file until something
    // draws with it (Texture2D::initOnFirstUse), cached like any other; null when the file's header
    // cannot announce its texture (only uncompressed PVR version 3 textures can, see Image).
    virtual Texture2D* addImageOnFirstUse(const std::string& path);

    // Loads the file on the loader thread and calls back on the main thread with the texture (null
    // when it cannot be made). A cached or missing file is answered before the call returns.
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                       const std::string& callbackKey);
    // Drops the callbacks of pending requests (with that key); their textures are still made and cached.
    virtual void unbindImageAsync(const std::string& callbackKey);
    virtual void unbindAllImageAsync();

    // Under the key itself, else under its full path.
    // Borrowed (the cache holds the reference); null when absent.
    Texture2D* getTextureForKey(const std::string& key) const;
    std::string getTextureFilePath(Texture2D* texture) const;
    // Drops the cache's reference; the texture lives on while others hold it.
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();

    // One line per cached texture, then the totals.
    std::string getCachedTextureInfo() const;

    // Stops the loader threads and waits for them; requests still queued are not loaded.
    void waitForQuit();

    // How many loader threads decode side by side: one per processor this process may run on, at
    // most four.
    static int loaderCount();

protected:
    // Starts the loader threads; false when the platform refuses to start any.
    virtual bool startLoader();

private:
    struct AsyncRequest {
        std::string filename;
        std::function<void(Texture2D*)> callback;
        std::string callbackKey;
        // Let go as soon as the texture holds the pixels.
        std::unique_ptr<Image> image = std::make_unique<Image>();
        std::unique_ptr<Image> imageAlpha = std::make_unique<Image>();
        Texture2D::PixelFormat pixelFormat = Texture2D::PixelFormat::AUTO;
        bool loadSuccess = false;
        // Set by its loader under the response lock once the images are ready.
        bool loaded = false;
    };

    void loadImage();
    void addImageAsyncCallBack(float dt);
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);
    using TextureMap = std::unordered_map<std::string, RefPtr<Texture2D>>;
    TextureMap::const_iterator findKey(const std::string& key) const;

    std::vector<std::thread> _loaders;
    std::deque<AsyncRequest*> _requestQueue;
    std::deque<std::unique_ptr<AsyncRequest>> _asyncStructQueue;  // the owner, in request order
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    TextureMap _textures;
};

}  // namespace dk
