#include "engine/text/fonts/FontFNT.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/text/FontAtlas.h"

namespace dk {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
constexpr std::uint32_t kLargestAtlasCode = 0xFFFF;

float contentScaleFactor() {
    Director* director = Director::getInstance();
    const float factor = director ? director->getContentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

Texture2D* pageTexture(const std::string& atlasName) {
    Director* director = Director::getInstance();
    TextureCache* textures = director ? director->getTextureCache() : nullptr;
    return textures && !atlasName.empty() ? textures->addImage(atlasName) : nullptr;
}

}  // namespace

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration), _imageOffset(imageOffset), _fontSize(float(configuration->getFontSize())) {}

FontFNT* FontFNT::create(const std::string& fntFile, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::loadCached(fntFile);
    if (!configuration) return nullptr;
    if (!pageTexture(configuration->getAtlasName())) return nullptr;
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

    Texture2D* page = pageTexture(config.getAtlasName());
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
