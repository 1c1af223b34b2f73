#include "engine/text/fonts/FontFNT.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/StringUtils.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/fonts/FileInsideFolder.h"

namespace dk {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
constexpr std::uint32_t kLargestAtlasCode = 0xFFFF;

float contentScaleFactor() {
    Director* director = Director::getInstance();
    const float factor = director ? director->getContentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

// Whether the file opened; one that lies outside the font's folder is named in the log.
bool opened(const FileInsideFolder& file, const std::string& path) {
    if (file.status() == FileInsideFolder::Status::Outside) {
        log("Bitmap font page %s is not inside the font's folder; it is not read",
            StringUtils::printableAscii(path).c_str());
    }
    return file.isOpen();
}

// The image the opened file holds; null when it holds none.
RefPtr<Image> imageOf(const FileInsideFolder& file) {
    std::string bytes;
    if (!file.read(bytes)) return nullptr;
    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image ||
        !image->initWithImageData(reinterpret_cast<const unsigned char*>(bytes.data()), std::int64_t(bytes.size())))
        return nullptr;
    return image;
}

// The page's texture, shared through the texture cache under the page's full path. The page is
// opened, the opened file found to lie in the font's folder, and only then read, from that same
// open file: the path is never opened again by its text, so links that lead elsewhere by then (or
// a ".." after a link to a folder outside) cannot put another file in its place.
Texture2D* pageTexture(const BMFontConfiguration& configuration) {
    Director* director = Director::getInstance();
    TextureCache* textures = director ? director->getTextureCache() : nullptr;
    FileUtils* files = FileUtils::getInstance();
    if (!textures || !files || configuration.getAtlasName().empty()) return nullptr;
    const std::string path = files->resolveFullPath(configuration.getAtlasName());
    const std::string& folder = configuration.getPageFolder();
    const FileInsideFolder page(path, folder);
    if (!opened(page, path)) return nullptr;
    // Made once, then shared like any texture of that path.
    if (Texture2D* cached = textures->getTextureForKey(path)) return cached;
    const RefPtr<Image> image = imageOf(page);
    Texture2D* texture = image ? textures->addImage(image, path) : nullptr;
    // A page of ETC1 blocks takes its alpha from the file beside it, held to the same folder.
    if (texture && image->getFileType() == Image::Format::ETC) {
        const std::string alphaPath = path + TextureCache::s_etc1AlphaFileSuffix;
        const FileInsideFolder alphaFile(alphaPath, folder);
        const RefPtr<Image> alpha = opened(alphaFile, alphaPath) ? imageOf(alphaFile) : nullptr;
        auto alphaTexture = RefPtr<Texture2D>::adopt(alpha ? new (std::nothrow) Texture2D() : nullptr);
        if (alphaTexture && alphaTexture->initWithImage(alpha)) texture->setAlphaTexture(alphaTexture);
    }
    return texture;
}

}  // namespace

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset), _fontSize(float(configuration->getFontSize())) {}

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::loadCached(fntFile);
    if (!configuration) return nullptr;
    if (!pageTexture(*configuration)) return nullptr;
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset / contentScaleFactor());
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

FontAtlas* FontFNT::createFontAtlas() {
    const BMFontConfiguration& config = *_configuration;
    if (config.getGlyphs().empty() || config.getCharacterSet().empty() || config.getCommonHeight() == 0) return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;

    const float designSize = float(config.getFontSize());
    const float factor = std::abs(_fontSize - designSize) < kEpsilon ? 1.0f : _fontSize / designSize;
    atlas->setLineHeight(float(config.getCommonHeight()) * factor);

    const float scale = contentScaleFactor();
    for (const auto& [charId, glyph] : config.getGlyphs()) {
        // The atlas is keyed by 16-bit codes.
        if (charId > kLargestAtlasCode) continue;
        LetterDefinition definition;
        definition.offsetX = float(glyph.xOffset);
        definition.offsetY = float(glyph.yOffset);
        definition.U = glyph.x / scale + _imageOffset.x;
        definition.V = glyph.y / scale + _imageOffset.y;
        definition.width = glyph.width / scale;
        definition.height = glyph.height / scale;
        definition.textureId = 0;
        definition.valid = true;
        definition.xAdvance = glyph.xAdvance;
        atlas->addLetterDefinition(char32_t(charId), definition);
    }

    Texture2D* page = pageTexture(config);
    if (!page) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(page, 0);
    return atlas;
}

std::unique_ptr<int[]> FontFNT::getKerningArray(const std::u32string& text, int& outCount) const {
    outCount = int(text.size());
    if (text.empty()) return nullptr;
    std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]);
    if (!kernings) return nullptr;
    const auto& kerning = _configuration->getKerning();
    kernings[0] = 0;
    for (std::size_t k = 1; k < text.size(); ++k) {
        const auto it =
            kerning.find(BMFontConfiguration::kerningKey(std::uint32_t(text[k - 1]), std::uint32_t(text[k])));
        kernings[k] = it == kerning.end() ? 0 : it->second;
    }
    return kernings;
}

}  // namespace dk
