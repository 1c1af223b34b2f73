#pragma once
// A bitmap font: one page texture of pre-drawn glyphs described by a .fnt file. Its atlas keeps the
// file's geometry; labels scale the letters to the size they ask for.

#include <memory>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"
#include "engine/text/Font.h"
#include "engine/text/fonts/BMFontConfiguration.h"

namespace dk {

class FontFNT : public Font {
public:
    // Autoreleased; null when the file cannot be read or its page texture cannot be loaded (a page
    // whose file lies outside the font's folder when it is opened is not). The image offset
    // (pixels) moves every glyph's cell on the page.
    static FontFNT* create(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);

    // Null when the description has no glyphs or no line height, or the page cannot be loaded.
    // Characters above U+FFFF are left out.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getKerningArray(const std::u32string& text, int& outCount) const override;

    // The size the font was drawn at (pixels).
    int getDesignFontSize() const { return _configuration->getFontSize(); }
    // The size the atlas is made for; its letters are scaled from the design size.
    void setFontSize(float size) { _fontSize = size; }
    float getFontSize() const { return _fontSize; }
    BMFontConfiguration* getConfiguration() const { return _configuration.get(); }
    // Points.
    const Vec2& getImageOffset() const { return _imageOffset; }

private:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

    RefPtr<BMFontConfiguration> _configuration;
    Vec2 _imageOffset;
    float _fontSize = 0.0f;
};

}  // namespace dk
