/*
 * Caches textures by key, usually a resolved full path, and owns one reference to each. `addImage`
 * decodes and uploads at once, `addImageOnFirstUse` reads only the header and defers the pixels,
 * and `addImageAsync` decodes on loader threads. An async request goes into `_asyncStructQueue`
 * (main thread only, in request order) and into `_requestQueue` (shared, under `_requestMutex`). A
 * loader takes a request, decodes it and sets `loaded` under `_responseMutex`.
 * `addImageAsyncCallBack`, scheduled while `_asyncRefCount` is positive, then uploads the results
 * and calls back in request order.
 */
#include "engine/renderer/TextureCache.h"

#include <pthread.h>
#include <sched.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/images/NinePatchImageParser.h"

namespace dk {

namespace {

// An empty result, whether unresolved or with no `FileUtils`, makes every caller fail or miss the
// cache.
std::string fullPathOf(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr ? files->resolveFullPath(path) : std::string();
}

bool fileExists(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return files != nullptr && files->isFileExist(path);
}

Scheduler* directorScheduler() {
    Director* director = Director::getInstance();
    return director != nullptr ? director->getScheduler() : nullptr;
}

// One report line: formatted into a cleared 4,096-byte buffer, at most 4,094 characters.
template <class... Args>
std::string reportLine(const char* format, Args... args) {
    char buffer[4096];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer - 1, format, args...);
    return buffer;
}

}  // namespace

const char* const TextureCache::s_etc1AlphaFileSuffix = "@alpha";

TextureCache::TextureCache() { _textures.max_load_factor(1.0f); }

TextureCache::~TextureCache() {
    // Drops the cache's references first; textures held elsewhere live on.
    _textures.clear();
    // The loaders may still run when nobody called waitForQuit; they must be gone before the requests.
    if (!_loaders.empty()) waitForQuit();
    // The scheduler does not retain its targets: a pending completion step must not outlive the cache.
    if (_asyncRefCount > 0) {
        if (Scheduler* scheduler = directorScheduler()) {
            // The selector must match the one scheduled in `addImageAsync`.
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
        }
    }
    // Every pending request is in the in-order queue, whether or not a loader took it: they go with it.
}

std::string TextureCache::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureCache | Number of textures = %d>", static_cast<int>(_textures.size()));
    return text;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = fullPathOf(path);
    // Resolves first so one file gets one key however it was named.
    if (fullPath.empty()) return nullptr;
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) return cached->second.get();

    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (image == nullptr || !image->initWithImageFile(fullPath)) return nullptr;
    auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (made == nullptr || !made->initWithImage(image)) return nullptr;
    Texture2D* const texture = made;
    // `texture` stays valid after the move, because the map now holds the reference.
    _textures.emplace(fullPath, std::move(made));

    if (image->getFileType() == Image::Format::ETC) {
        // The alpha file is found next to the requested path, with the suffix appended.
        const std::string alphaPath = path + s_etc1AlphaFileSuffix;
        if (fileExists(alphaPath)) {
            auto alphaImage = RefPtr<Image>::adopt(new (std::nothrow) Image());
            if (alphaImage != nullptr && alphaImage->initWithImageFile(alphaPath)) {
                auto alphaTexture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
                if (alphaTexture != nullptr && alphaTexture->initWithImage(alphaImage))
                    texture->setAlphaTexture(alphaTexture);
            }
        }
    }

    // Only files whose names mark them as nine-patch get cap insets.
    parseNinePatchImage(image, texture, path);
    return texture;
}

// The key is used as given, without path resolution; no alpha texture or insets are added.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (image == nullptr) return nullptr;
    const auto cached = _textures.find(key);
    if (cached != _textures.end()) return cached->second.get();
    auto texture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (texture == nullptr || !texture->initWithImage(image)) return nullptr;
    return _textures.emplace(key, std::move(texture)).first->second.get();
}

Texture2D* TextureCache::addImageOnFirstUse(const std::string& path) {
    const std::string fullPath = fullPathOf(path);
    if (fullPath.empty()) return nullptr;
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) return cached->second.get();
    Image::TextureHeader header;
    // Only the header is read here; the decode and upload wait for the texture's first
    // `getGLName`.
    if (!Image::readTextureHeaderOfFile(fullPath, header)) return nullptr;
    auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
    if (made == nullptr) return nullptr;
    made->initOnFirstUse(fullPath, header.width, header.height, header.format, header.premultipliedAlpha);
    return _textures.emplace(fullPath, std::move(made)).first->second.get();
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    addImageAsync(path, callback, path);
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::string& callbackKey) {
    const std::string fullPath = fullPathOf(path);
    const auto cached = fullPath.empty() ? _textures.end() : _textures.find(fullPath);
    if (cached != _textures.end()) {
        // A cached texture is answered at once, before this call returns.
        if (callback) callback(cached->second);
        return;
    }
    if (fullPath.empty() || !fileExists(fullPath)) {
        if (callback) callback(nullptr);
        return;
    }

    if (_loaders.empty()) {
        {
            std::lock_guard<std::mutex> lock(_requestMutex);
            // A previous `waitForQuit` left this set, and new loaders would exit on their first
            // wake.
            _needQuit = false;
        }
        // Without a loader nothing would ever answer: the requester hears of it now.
        if (!startLoader()) {
            if (callback) callback(nullptr);
            return;
        }
    }

    if (_asyncRefCount == 0) {
        // Scheduled only on the 0 to 1 transition, so one schedule serves every pending request.
        if (Scheduler* scheduler = directorScheduler()) {
            scheduler->schedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this, 0.0f, false);
        }
    }
    ++_asyncRefCount;

    auto owned = std::make_unique<AsyncRequest>();
    AsyncRequest* const request = owned.get();
    request->filename = fullPath;
    request->callback = callback;
    request->callbackKey = callbackKey;
    // The default format is captured now, so a later change to it does not affect this request.
    request->pixelFormat = Texture2D::getDefaultAlphaPixelFormat();
    // Queued for in-order delivery before any loader can see it.
    _asyncStructQueue.push_back(std::move(owned));
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    // One request needs one loader.
    _sleepCondition.notify_one();
}

int TextureCache::loaderCount() {
    constexpr int kMostLoaders = 4;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Counts the CPUs this process may run on; hardware_concurrency is the fallback and may itself
    // be 0.
    int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    if (processors <= 0) processors = static_cast<int>(std::thread::hardware_concurrency());
    // Between 1 and 4: 8 CPUs give 4 loaders, and an unknown count gives 1.
    return std::clamp(processors, 1, kMostLoaders);
}

bool TextureCache::startLoader() {
    const int count = loaderCount();
    for (int i = 0; i < count; ++i) {
        try {
            _loaders.emplace_back(&TextureCache::loadImage, this);
        } catch (const std::system_error&) {
            break;  // the ones that started serve the queue
        }
        // At most 15 characters: "dk-texture-" and one digit.
        const std::string name = "dk-texture-" + std::to_string(i);
        pthread_setname_np(_loaders.back().native_handle(), name.c_str());
    }
    return !_loaders.empty();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate guards against spurious wakes and against a notify sent before this
            // thread waited.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Quitting leaves queued requests unprocessed; they stay in `_asyncStructQueue` and
            // are freed with it.
            if (_needQuit) break;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }

        // The decode runs without locks; only this thread touches the request until `loaded` is
        // set.
        request->loadSuccess = request->image->initWithFullPath(request->filename);
        // Alpha is loaded only for ETC images that have a companion file.
        if (request->loadSuccess && request->image->getFileType() == Image::Format::ETC) {
            const std::string alphaPath = request->filename + s_etc1AlphaFileSuffix;
            if (fileExists(alphaPath)) request->imageAlpha->initWithFullPath(alphaPath);
        }

        std::lock_guard<std::mutex> lock(_responseMutex);
        // Setting `loaded` under the mutex the main thread reads it with also publishes the decode
        // results written before it.
        request->loaded = true;
    }
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    // Loaders finish in any order; requesters hear back in the order they asked.
    while (!_asyncStructQueue.empty()) {
        {
            std::lock_guard<std::mutex> lock(_responseMutex);
            // Stops at the first unfinished request. If B finishes before A, nothing is delivered
            // until A is done, then both go in one pass.
            if (!_asyncStructQueue.front()->loaded) break;
        }
        std::unique_ptr<AsyncRequest> owned = std::move(_asyncStructQueue.front());
        _asyncStructQueue.pop_front();
        AsyncRequest* const request = owned.get();

        Texture2D* texture = nullptr;
        const auto cached = _textures.find(request->filename);
        // The path may have been cached since the request (an earlier request or a synchronous
        // add), so the decoded image is discarded and the cached texture reused.
        if (cached != _textures.end()) {
            texture = cached->second;
        } else if (request->loadSuccess) {
            auto made = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
            if (made != nullptr && made->initWithImage(request->image.get(), request->pixelFormat)) {
                texture = made;
                parseNinePatchImage(request->image.get(), texture, request->filename);
                _textures.emplace(request->filename, std::move(made));
                // Alive to the end of the frame even if a callback removes it from the cache.
                texture->retain();
                texture->autorelease();
                // `imageAlpha` has a file type only if the loader found and decoded the companion
                // file.
                if (request->imageAlpha->getFileType() == Image::Format::ETC) {
                    auto alphaTexture = RefPtr<Texture2D>::adopt(new (std::nothrow) Texture2D());
                    if (alphaTexture != nullptr &&
                        alphaTexture->initWithImage(request->imageAlpha.get(), request->pixelFormat)) {
                        texture->setAlphaTexture(alphaTexture);
                    }
                }
            }
        }

        // The texture holds the pixels now: the decoded copies go before anything else runs.
        request->image.reset();
        request->imageAlpha.reset();
        if (request->callback) request->callback(texture);
        // Counts one request answered, whether or not a texture was made.
        --_asyncRefCount;
    }

    if (_asyncRefCount == 0) {
        // With nothing pending the per-frame step is removed; the next request schedules it again.
        if (Scheduler* scheduler = directorScheduler()) {
            scheduler->unschedule(static_cast<ScheduleSelector>(&TextureCache::addImageAsyncCallBack), this);
        }
    }
}

void TextureCache::unbindImageAsync(const std::string& callbackKey) {
    for (const auto& request : _asyncStructQueue) {
        // The request still loads and the texture is still cached; only the callback is dropped.
        if (request->callbackKey == callbackKey) request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (const auto& request : _asyncStructQueue) request->callback = nullptr;
}

// Tries the key as given, then its resolved full path, so both spellings find the same entry.
TextureCache::TextureMap::const_iterator TextureCache::findKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        const std::string fullPath = fullPathOf(key);
        if (!fullPath.empty()) it = _textures.find(fullPath);
    }
    return it;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    const auto it = findKey(key);
    return it != _textures.end() ? it->second.get() : nullptr;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    // Linear scan over the whole map; an empty string means the texture is not cached.
    for (const auto& entry : _textures) {
        if (entry.second == texture) return entry.first;
    }
    return std::string();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (texture == nullptr) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        // Erases the first entry holding it and stops; the texture lives on if others retain it.
        if (it->second == texture) {
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const auto it = findKey(key);
    if (it == _textures.end()) return;
    _textures.erase(it);
}

void TextureCache::removeAllTextures() { _textures.clear(); }

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    uint32_t count = 0;
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        const Texture2D* texture = entry.second;
        const uint32_t bpp = static_cast<uint32_t>(texture->getBitsPerPixelForFormat());
        const uint32_t width = static_cast<uint32_t>(texture->getPixelsWide());
        const uint32_t height = static_cast<uint32_t>(texture->getPixelsHigh());
        // Uses the GL texture size, not the content size: 1024 x 512 at 32 bpp is 2,097,152 bytes,
        // reported as 2048 KB.
        const uint32_t bytes = width * height * bpp / 8;
        totalBytes += bytes;
        ++count;
        info += reportLine("\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n", entry.first.c_str(),
                           static_cast<unsigned long>(texture->getReferenceCount()),
                           // A report loads nothing.
                           static_cast<unsigned long>(texture->isLoadPending() ? 0 : texture->getGLName()),
                           static_cast<unsigned long>(width), static_cast<unsigned long>(height),
                           static_cast<long>(bpp), static_cast<unsigned long>(bytes / 1024));
    }
    info += reportLine("TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n", static_cast<long>(count),
                       static_cast<unsigned long>(totalBytes / 1024),
                       static_cast<double>(static_cast<float>(totalBytes) / (1024.0f * 1024.0f)));
    return info;
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // Set under the lock, so a loader checking the predicate cannot miss it between the check
        // and its wait.
        _needQuit = true;
    }
    // Every loader must wake to see the flag; notify_one would leave the others blocked and the
    // joins hanging.
    _sleepCondition.notify_all();
    for (std::thread& loader : _loaders) {
        if (loader.joinable()) loader.join();
    }
    // An empty list makes the next `addImageAsync` start fresh loaders.
    _loaders.clear();
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path)) return;
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(
        image, Rect(0.0f, 0.0f, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())), false);
    // A null frame stores the insets as the texture's own.
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

}  // namespace dk
