#pragma once
// A character map: an image cut into a grid of equal cells holding consecutive characters from a
// first code, row by row. Every letter is one cell wide; there is no kerning.

#include <memory>
#include <string>

#include "engine/text/Font.h"

namespace dk {

class Texture2D;

class FontCharMap : public Font {
public:
    // From a property list with "textureFilename" (next to the list), "itemWidth", "itemHeight"
    // and "firstChar". Null when the list or its image cannot be read. Autoreleased.
    static FontCharMap* createFromPlist(const std::string& plistFile);
    // Null when the image cannot be loaded. Item sizes in pixels. Autoreleased.
    static FontCharMap* createFromFile(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar);
    // Autoreleased; null only for a null texture or a failed allocation.
    static FontCharMap* createFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

    // Null when the grid has no cell (items larger than the texture, or of size 0).
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningArray(const std::u32string& text, int& outCount) const override;

    Texture2D* getTexture() const { return _texture; }
    int getFirstChar() const { return _firstChar; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
        : _texture(texture), _firstChar(firstChar), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

    // Not held: the texture cache keeps it until the atlas takes its own reference.
    Texture2D* _texture;
    int _firstChar;
    int _itemWidth;
    int _itemHeight;
};

}  // namespace dk
