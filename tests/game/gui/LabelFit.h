#pragma once
// How much of a label's text a player gets to read: the letters its font has no glyph for, the
// letters the label leaves undrawn because they fall outside its box, a text taller than a fixed
// box, and how far the label shrank its font to make the text fit.
#include <cmath>
#include <ostream>
#include <string>

#include "engine/core/base/StringUtils.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/Label.h"
#include "game/gui/GUILabel.h"

namespace guitest {

struct LabelFit {
    std::string text;
    std::string font;
    int letters = 0;
    int missingGlyphs = 0;
    int cutLetters = 0;
    int lines = 0;
    // The text is taller than the label's fixed box.
    bool tooTall = false;
    // Rendered font size over the size asked for: 1 when the label did not shrink.
    float shrink = 1.0f;

    // Every letter drawn, whole, inside the box.
    bool whole() const { return letters > 0 && missingGlyphs == 0 && cutLetters == 0 && !tooTall; }
};

inline std::ostream& operator<<(std::ostream& out, const LabelFit& fit) {
    return out << "\"" << fit.text << "\" in " << fit.font << ": " << fit.letters << " letters, " << fit.missingGlyphs
               << " without a glyph, " << fit.cutLetters << " not drawn, " << fit.lines << " line(s)"
               << (fit.tooTall ? ", taller than its box" : "") << ", font at " << fit.shrink << " of its size";
}

// The label as laid out now; `fontSize` is what its creator asked for (GUILabel rounds it down).
inline LabelFit measureLabel(GUILabel* label, float fontSize) {
    LabelFit fit;
    dk::Label* inner = label ? label->getLabel() : nullptr;
    if (!inner) return fit;
    const dk::Size box = inner->getContentSize();  // lays the text out when it is dirty
    fit.text = inner->getString();
    fit.font = inner->getFontConfig().fontFilePath;
    fit.lines = inner->getStringNumLines();
    fit.shrink = inner->getRenderingFontSize() / std::floor(fontSize);
    fit.tooTall = inner->getDimensions().height > 0.0f && inner->getTextHeight() > box.height + 0.5f;
    const dk::FontAtlas* atlas = inner->getFontAtlas();
    const auto& infos = inner->getLettersInfo();
    for (int i = 0; i < inner->getStringLength() && std::size_t(i) < infos.size(); ++i) {
        const dk::LabelLetterInfo& info = infos[std::size_t(i)];
        if (dk::StringUtils::isUnicodeSpace(info.utf32Char) || info.utf32Char < 0x20) continue;
        ++fit.letters;
        dk::LetterDefinition definition;
        if (!info.valid || !atlas || !atlas->getLetterDefinition(info.utf32Char, definition)) {
            ++fit.missingGlyphs;
            continue;
        }
        // A letter with a picture that got no quad was dropped for lying outside the box.
        if (definition.width > 0.0f && definition.height > 0.0f && info.atlasIndex < 0) ++fit.cutLetters;
    }
    return fit;
}

}  // namespace guitest
