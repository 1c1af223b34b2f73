/*
 * Builds the menu's background video layer. create makes the layer, then loadVideo does one of two
 * things: it adds the still image, or it opens the extractor and decodes a first frame. That frame
 * is wrapped in a texture with a cover-fitted sprite, and then the base class's frame timer
 * starts. Each later frame comes through nextFrame from the extractor the layer keeps, so the
 * layer reads frames only while it holds one.
 */
#include "game/presentation/PWVideoObjC.h"

#include <new>

#include "engine/core/files/FileUtils.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/sprites/Sprite.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJUtilities.h"
#include "game/presentation/linux/AVVideoFrameExtractor.h"

PWVideoObjC::PWVideoObjC() = default;
PWVideoObjC::~PWVideoObjC() = default;

PWVideoObjC* PWVideoObjC::create() {
    auto* layer = new (std::nothrow) PWVideoObjC();
    if (!layer) return nullptr;
    layer->init();
    layer->loadVideo();
    layer->autorelease();
    return layer;
}

void PWVideoObjC::loadVideo() {
    if (XJUtilities::isLowResDevice()) {
        showStillImage();
        return;
    }
    dk::FileUtils* files = dk::FileUtils::getInstance();
    const std::string path = files->resolveFullPath(kVideoFile);
    if (path.empty()) return;
    // The extractor is kept only after the video opens and its first frame decodes. On every early
    // return below it is destroyed, so getExtractor stays null.
    auto extractor = std::make_unique<AVVideoFrameExtractor>();
    if (!extractor->loadVideoWithURL(files->nativePath(path))) return;
    // A video whose first frame does not decode is treated as one that does not open: the layer
    // stays empty rather than showing an undefined texture.
    const std::uint8_t* first = extractor->nextFrame();
    if (!first) return;
    extractor_ = std::move(extractor);
    createFrameSprite(extractor_->getVideoSize(), first);
    if (!sprite_) {
        extractor_.reset();
        return;
    }
    // When the cache has no program of this name, the sprite keeps the program it was created
    // with.
    if (dk::GLProgram* program = dk::GLProgramCache::getInstance()->getGLProgram(kProgramName))
        sprite_->setGLProgram(program);
    start();
}

void PWVideoObjC::showStillImage() {
    dk::Sprite* still = dk::Sprite::create(kStillFile);
    if (still) GUIUtilities::addCoverSprite(still, this);
}

void PWVideoObjC::createFrameSprite(const dk::Size& size, const std::uint8_t* pixels) {
    const int wide = static_cast<int>(size.width);
    const int high = static_cast<int>(size.height);
    auto texture = dk::RefPtr<dk::Texture2D>::adopt(new (std::nothrow) dk::Texture2D());
    if (!texture) return;
    // Four bytes a pixel, counted in 64 bits. For example, a 1920 x 1080 frame gives 1920 * 1080 *
    // 4 = 8,294,400 bytes.
    const std::int64_t length = static_cast<std::int64_t>(wide) * high * 4;
    if (!texture->initWithData(pixels, length, dk::Texture2D::PixelFormat::RGBA8888, wide, high, size)) return;
    dk::Sprite* sprite = dk::Sprite::createWithTexture(texture);
    if (!sprite) return;
    // Both fields are set only once texture and sprite exist. After any earlier return sprite_
    // stays null, and loadVideo then drops the extractor.
    texture_ = std::move(texture);
    sprite_ = sprite;
    GUIUtilities::addCoverSprite(sprite_, this);
}

// Null once the layer holds no extractor, which leaves renderNextFrame showing the last texture
// unchanged.
const std::uint8_t* PWVideoObjC::nextFrame() { return extractor_ ? extractor_->nextFrame() : nullptr; }
