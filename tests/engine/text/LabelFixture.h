#pragma once
// Labels on the offscreen context: a director that can draw, res/ as the search path, and short
// ways to make a TrueType label and read what its layout and batches hold.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"
#include "engine/text/LabelLetter.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/RendererFixture.h"

namespace dk::test {

inline TrueTypeConfig fontConfig(const std::string& file, float size) {
    TrueTypeConfig config;
    config.fontFilePath = file;
    config.fontSize = size;
    return config;
}

class LabelTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        if (HasFatalFailure()) return;
        useResFolder();
    }

    // The director's reset forgets the search paths with the file-access object.
    static void useResFolder() {
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths({fonts::resDir()});
        files->clearPathCache();
    }

    // A laid-out TrueType label (autoreleased, so alive until the test ends).
    static Label* make(const std::string& text, float size = 40.0f, const std::string& file = fonts::kRusso,
                       int maxLineWidth = 0, TextHAlignment h = TextHAlignment::LEFT) {
        Label* label = Label::createWithFontConfig(fontConfig(file, size), text, h, maxLineWidth);
        EXPECT_NE(label, nullptr) << text;
        if (label) label->getContentSize();
        return label;
    }

    static LetterDefinition def(const Label* label, char32_t c) {
        LetterDefinition d;
        EXPECT_TRUE(label->getFontAtlas()->getLetterDefinition(c, d)) << "U+" << std::hex << std::uint32_t(c);
        return d;
    }

    static const LabelLetterInfo& info(const Label* label, int index) {
        return label->getLettersInfo().at(std::size_t(index));
    }

    // Quads in every batch of the label.
    static std::int64_t quads(const Label* label) {
        std::int64_t total = 0;
        for (SpriteBatchNode* batch : label->getBatchNodes()) total += batch->getTextureAtlas()->getTotalQuads();
        return total;
    }

    static float contentScale() { return Director::getInstance()->getContentScaleFactor(); }
};

}  // namespace dk::test
