/*
 * Builds character-map fonts from a property list, an image file or an already loaded texture,
 * each path narrowing to the next: the list supplies the image name and cell sizes, the image goes
 * through the director's texture cache, and the texture is wrapped in an autoreleased font. That
 * font's atlas is filled by cutting the texture into a grid of equal cells and giving each cell
 * the next character code, row by row from the first code.
 */
#include "engine/text/fonts/FontCharMap.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/text/FontAtlas.h"

namespace dk {

namespace {

// Falls back to 1 when there is no director or its factor is zero or negative, so the divisions in
// createFontAtlas never divide by zero.
float contentScaleFactor() {
    Director* director = Director::getInstance();
    const float factor = director ? director->getContentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

Texture2D* loadTexture(const std::string& imageFile) {
    Director* director = Director::getInstance();
    TextureCache* textures = director ? director->getTextureCache() : nullptr;
    return textures ? textures->addImage(imageFile) : nullptr;
}

// A missing key counts as 0; for the cell sizes that makes createFontAtlas return null rather than
// build a grid.
int intValue(const ValueMap& dict, const char* key) {
    const auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

}  // namespace

FontCharMap* FontCharMap::createFromPlist(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return nullptr;
    const std::string fullPath = files->resolveFullPath(plistFile);
    // The image name is taken relative to the list's folder, kept with its trailing slash; a path
    // with no slash is used whole as the folder, so "font.plist" gives "font.plist/".
    const std::size_t slash = fullPath.rfind('/');
    const std::string folder = (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
    const ValueMap dict = files->getValueMapFromFile(fullPath);
    const auto name = dict.find("textureFilename");
    // Without a texture name there is nothing to load; the other keys may be missing and then read
    // as 0.
    if (name == dict.end()) return nullptr;
    return createFromFile(folder + name->second.asString(), intValue(dict, "itemWidth"), intValue(dict, "itemHeight"),
                          intValue(dict, "firstChar"));
}

FontCharMap* FontCharMap::createFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar) {
    Texture2D* texture = loadTexture(imageFile);
    return texture ? createFromTexture(texture, itemWidth, itemHeight, firstChar) : nullptr;
}

FontCharMap* FontCharMap::createFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar) {
    if (!texture) return nullptr;
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, firstChar);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

FontAtlas* FontCharMap::createFontAtlas() {
    // A cell of no size would make a grid without end.
    if (_itemWidth <= 0 || _itemHeight <= 0) return nullptr;
    // Integer division drops any partial cell at the right or bottom edge: a 100×70 texture with
    // 32×32 cells gives 3 columns and 2 rows, 6 letters.
    const int rows = _texture->getPixelsHigh() / _itemHeight;
    const int columns = _texture->getPixelsWide() / _itemWidth;
    if (rows <= 0 || columns <= 0) return nullptr;

    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;
    atlas->setLineHeight(float(_itemHeight));

    const float scale = contentScaleFactor();
    LetterDefinition definition;
    definition.textureId = 0;
    definition.valid = true;
    // Sizes and texture coordinates are divided by the content scale while the advance stays in
    // pixels: with a scale of 2 and 32-pixel cells a letter is 16 wide but still advances 32.
    definition.width = float(_itemWidth) / scale;
    definition.height = float(_itemHeight) / scale;
    definition.xAdvance = _itemWidth;

    // Codes run on across rows: with firstChar 32 and 16 columns, row 1, column 0 gets code 48.
    char32_t code = char32_t(_firstChar);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            definition.U = float(_itemWidth * column) / scale;
            definition.V = float(_itemHeight * row) / scale;
            atlas->addLetterDefinition(code, definition);
            ++code;
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

// Returns no array; only the count is set, one per character.
std::unique_ptr<int[]> FontCharMap::getKerningArray(const std::u32string& text, int& outCount) const {
    outCount = int(text.size());
    return nullptr;
}

}  // namespace dk
