// An atlas of a font that renders no glyphs itself (bitmap and char-map fonts fill theirs): the
// definitions it is given, their scaling, and the TrueType-only operations doing nothing.
#include "engine/text/FontAtlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/renderer/Texture2D.h"
#include "engine/text/Font.h"

namespace dk {
namespace {

class FixedFont : public Font {
public:
    // The atlas is a plain FontAtlas built around this font. There is no kerning: the count is 0
    // and the array is null.
    FontAtlas* createFontAtlas() override { return new FontAtlas(*this); }
    std::unique_ptr<int[]> getKerningArray(const std::u32string&, int& outCount) const override {
        outCount = 0;
        return nullptr;
    }
};

// Fills a LetterDefinition in argument order: U, V, width, height, offsetX, offsetY, page, valid,
// xAdvance.
LetterDefinition definition(float u, float v, float w, float h, float ox, float oy, int page, bool valid, int advance) {
    LetterDefinition d;
    d.U = u;
    d.V = v;
    d.width = w;
    d.height = h;
    d.offsetX = ox;
    d.offsetY = oy;
    d.textureId = page;
    d.valid = valid;
    d.xAdvance = advance;
    return d;
}

TEST(FontAtlasOfOtherFonts, DefinitionsAsGiven) {
    auto font = RefPtr<FixedFont>::adopt(new FixedFont());
    auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
    // A bare pointer is kept so the font's count can still be read after the test drops its own
    // reference. The count of 1 that remains can only be the atlas's.
    FixedFont* const held = font.get();
    font = nullptr;
    EXPECT_EQ(held->getReferenceCount(), 1u) << "the atlas holds its font";
    EXPECT_EQ(atlas->getLineHeight(), 0.0f);
    EXPECT_TRUE(atlas->getTextures().empty());

    atlas->addLetterDefinition(U'a', definition(1, 2, 3, 4, 5, 6, 0, true, 7));
    // Stored but marked not valid, so a lookup reports it as not found, just like a character
    // never added.
    atlas->addLetterDefinition(U'b', definition(0, 0, 0, 0, 0, 0, 0, false, 0));
    LetterDefinition out;
    EXPECT_TRUE(atlas->getLetterDefinition(U'a', out));
    EXPECT_EQ(out.U, 1.0f);
    EXPECT_EQ(out.xAdvance, 7);
    EXPECT_FALSE(atlas->getLetterDefinition(U'b', out)) << "known, but not valid";
    // Filled with 9s beforehand, so that a lookup which writes nothing can be seen.
    out = definition(9, 9, 9, 9, 9, 9, 9, true, 9);
    EXPECT_FALSE(atlas->getLetterDefinition(U'c', out)) << "never seen";
    EXPECT_EQ(out.U, 9.0f) << "an unknown character leaves the output alone";

    // Adding the same character again replaces the definition instead of keeping the first one.
    atlas->addLetterDefinition(U'a', definition(8, 2, 3, 4, 5, 6, 0, true, 7));
    EXPECT_TRUE(atlas->getLetterDefinition(U'a', out));
    EXPECT_EQ(out.U, 8.0f) << "a definition is replaced";

    auto page = RefPtr<Texture2D>::adopt(new Texture2D());
    atlas->addTexture(page, 0);
    // Two references: the test's RefPtr and the one the atlas took.
    EXPECT_EQ(page->getReferenceCount(), 2u);
    EXPECT_EQ(atlas->getTexture(0), page);
    // Asking for a page that was never added gives null.
    EXPECT_EQ(atlas->getTexture(1), nullptr);

    // Nothing to render, nothing to purge: no event goes out.
    int events = 0;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);  // no GL view here to switch it on
    // The lambdas capture events by reference, which is why both listeners are removed before the
    // test returns.
    auto* purge = dispatcher->addCustomListener(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom*) { ++events; });
    auto* reset = dispatcher->addCustomListener(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom*) { ++events; });
    // One dispatch first proves the listeners are live, so a count of 0 later means no event went
    // out, not deaf listeners.
    dispatcher->dispatchCustom(FontAtlas::CMD_RESET_FONTATLAS);
    ASSERT_EQ(events, 1) << "the listeners hear";
    events = 0;
    // Nothing can be rendered for this font, so preparing returns false even for unknown letters.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"abc"));
    // Releasing textures leaves both the added page and the definitions in place, as the checks
    // after it show.
    atlas->releaseTextures();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(atlas->getTexture(0), page);
    EXPECT_TRUE(atlas->getLetterDefinition(U'a', out));
    dispatcher->removeEventListener(purge);
    dispatcher->removeEventListener(reset);
}

TEST(FontAtlasOfOtherFonts, ScalingKeepsCellsAndTruncatesAdvances) {
    auto font = RefPtr<FixedFont>::adopt(new FixedFont());
    auto atlas = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
    font = nullptr;
    // 'a' has odd offsets and an advance of 15, so halving shows both the float scaling and the
    // integer truncation.
    atlas->addLetterDefinition(U'a', definition(10, 20, 30, 40, -4, 6, 2, true, 15));
    // A valid cell with no size still has its advance scaled: 5 × 0.5 = 2.5 becomes 2.
    atlas->addLetterDefinition(U'b', definition(1, 1, 0, 0, 0, 0, 0, true, 5));

    // A label's trial layout at a smaller size scales a copy and puts the originals back.
    const FontAtlas::LetterDefinitionMap originals = atlas->getLetterDefinitions();
    // Scaling by 0.5 halves width, height and both offsets (30→15, 40→20, -4→-2, 6→3). U, V and
    // the page are left as they were.
    atlas->scaleLetterDefinitions(0.5f);
    LetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinition(U'a', a));
    EXPECT_EQ(a.width, 15.0f);
    EXPECT_EQ(a.height, 20.0f);
    EXPECT_EQ(a.offsetX, -2.0f);
    EXPECT_EQ(a.offsetY, 3.0f);
    EXPECT_EQ(a.xAdvance, 7) << "15 x 0.5 truncated";
    EXPECT_EQ(a.U, 10.0f);
    EXPECT_EQ(a.V, 20.0f);
    EXPECT_EQ(a.textureId, 2);
    LetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinition(U'b', b));
    EXPECT_EQ(b.xAdvance, 2);

    atlas->setLetterDefinitions(originals);
    ASSERT_TRUE(atlas->getLetterDefinition(U'a', a));
    EXPECT_EQ(a.width, 30.0f);
    EXPECT_EQ(a.xAdvance, 15);
}

}  // namespace
}  // namespace dk
