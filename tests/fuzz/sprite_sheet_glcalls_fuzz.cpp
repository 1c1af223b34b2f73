// Arbitrary bytes as a sprite-sheet frame list on a 64 x 32 texture, with a frame of the same name
// already cached: the cached frame stays, and every frame added has finite numbers, a rectangle
// within the texture and a polygon whose indices stay within its vertices. GL calls go to the
// recorder.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/sprites/PolygonInfo.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace {

using Recorder = dk::test::GLCallRecorder;

// The sheet's texture is 64 by 32 pixels, and check() holds every frame's pixel rectangle inside
// these bounds.
constexpr int kWide = 64;
constexpr int kHigh = 32;

// Builds the texture once, on the first run, and the static RefPtr keeps it alive for every later
// input. Before the texture is made, it gathers GPU info from the recorder's source, resets the GL
// state cache and sets the content scale to 2. It aborts if the texture cannot take its data.
dk::Texture2D* texture() {
    static dk::RefPtr<dk::Texture2D> made = [] {
        dk::Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(false, false));
        dk::GLStateCache::invalidate();
        dk::Director::getInstance()->setContentScaleFactor(2.0f);
        // Every byte is 0xff, so the texture is opaque white, and 64 * 32 * 4 gives 8192 bytes.
        std::vector<unsigned char> pixels(kWide * kHigh * 4, 0xff);
        auto t = dk::RefPtr<dk::Texture2D>::adopt(new dk::Texture2D());
        if (!t->initWithData(pixels.data(), int64_t(pixels.size()), dk::PixelFormat::RGBA8888, kWide, kHigh,
                             dk::Size(kWide, kHigh)))
            std::abort();
        return t;
    }();
    return made.get();
}

// Only the four fields of the rectangle are checked; offset and original size are tested in
// check().
bool finite(const dk::Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
        std::isfinite(r.size.height);
}

// Aborts on any non-finite number, on a rectangle that leaves the texture, or on a triangle index
// that is not below the polygon's vertex count.
void check(const dk::SpriteFrame* frame) {
    const dk::Rect& r = frame->getRectInPixels();
    if (!finite(r) || !std::isfinite(frame->getOffset().x) || !std::isfinite(frame->getOffset().y) ||
        !std::isfinite(frame->getOriginalSize().width) || !std::isfinite(frame->getOriginalSize().height))
        std::abort();
    // A rotated frame lies on the texture with its width and height exchanged, so its footprint is
    // measured with the two swapped.
    const float wide = frame->isRotated() ? r.size.height : r.size.width;
    const float high = frame->isRotated() ? r.size.width : r.size.height;
    // Pixels are points times the scale; the test below allows its rounding.
    if (r.origin.x < -0.01f || r.origin.y < -0.01f || r.origin.x + wide > kWide + 0.01f ||
        r.origin.y + high > kHigh + 0.01f)
        std::abort();
    const dk::PolygonInfo& polygon = frame->getPolygonInfo();
    for (int i = 0; i < polygon.triangles.indexCount; ++i) {
        if (polygon.triangles.indices[i] >= polygon.triangles.vertCount) std::abort();
    }
}

}  // namespace

// Each input starts from a new frame cache, so frames from an earlier input cannot meet this one;
// the GL call record is also emptied.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dk::Texture2D* sheet = texture();
    Recorder::clearCalls();
    dk::SpriteFrameCache::destroyInstance();
    dk::SpriteFrameCache* cache = dk::SpriteFrameCache::getInstance();

    // A frames dictionary holding one frame, kept.png, at x 1, y 2, sized 3 by 4. It is added
    // before the fuzzed sheet so that sheet can try to overwrite it.
    dk::ValueMap kept;
    kept["x"] = 1;
    kept["y"] = 2;
    kept["width"] = 3;
    kept["height"] = 4;
    dk::ValueMap keptFrames;
    keptFrames["kept.png"] = kept;
    dk::ValueMap keptSheet;
    keptSheet["frames"] = keptFrames;
    cache->addSpriteFramesWithDictionary(keptSheet, sheet);
    // Holding a reference keeps the first frame alive even if the cache drops it. The comparison
    // below then cannot be fooled by a new frame reusing the old address.
    const dk::RefPtr<dk::SpriteFrame> keptFrame(cache->getSpriteFrameByName("kept.png"));
    if (!keptFrame) std::abort();

    // The bytes are parsed as a property list, which may give an empty map; the length is narrowed
    // to int for the call.
    const dk::ValueMap sheetMap =
        dk::FileUtils::getInstance()->getValueMapFromData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    cache->addSpriteFramesWithDictionary(sheetMap, sheet);

    // Adding a sheet must not replace a frame already cached under the same name.
    if (cache->getSpriteFrameByName("kept.png") != keptFrame.get()) std::abort();
    auto frames = sheetMap.find("frames");
    // Only names under a "frames" map are looked up, and names the cache refused are skipped.
    if (frames != sheetMap.end() && frames->second.getType() == dk::Value::Type::MAP) {
        for (const auto& [name, entry] : frames->second.asValueMap()) {
            if (const dk::SpriteFrame* frame = cache->getSpriteFrameByName(name)) check(frame);
        }
    }
    // Ending the cache and emptying the autorelease pool frees this input's frames before the next
    // run; the shared texture stays.
    dk::SpriteFrameCache::destroyInstance();
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
