// The atlas node on a real context: its grid, the opacity folded into its colour for textures of
// premultiplied alpha, and digits cut from a generated character sheet drawn on screen.
#include "engine/scene/sprites/AtlasNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/SceneFrameTest.h"

namespace dk::test {
namespace {

// A cell is 16 x 24 pixels, and the sheet holds 5 x 2 cells, so it is 80 x 48 pixels.
constexpr int kCellW = 16;
constexpr int kCellH = 24;

// Seven-segment digits, white on transparent, five to a row: 0-4 on top, 5-9 below. Segment boxes
// are (x, y, w, h) in a cell with y down, in the order a (top), b, c, d (bottom), e, f, g (middle).
const int kSegments[7][4] = {{3, 1, 10, 3},  {12, 2, 3, 10}, {12, 12, 3, 10}, {3, 20, 10, 3},
                             {1, 12, 3, 10}, {1, 2, 3, 10},  {3, 10, 10, 3}};
// Each letter indexes `kSegments` by its distance from 'a'.
const char* const kDigitSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                        "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

std::vector<std::uint8_t> digitSheet() {
    // RGBA bytes, 80 x 48 x 4, all zero, so every pixel starts transparent.
    std::vector<std::uint8_t> pixels(std::size_t(5 * kCellW * 2 * kCellH * 4), 0);
    const int width = 5 * kCellW;
    for (int digit = 0; digit < 10; ++digit) {
        // Digit 7 sits in column 7 % 5 = 2 and row 1, at pixel (32, 24).
        const int cx = (digit % 5) * kCellW;
        const int cy = (digit / 5) * kCellH;
        for (const char* s = kDigitSegments[digit]; *s; ++s) {
            const int* box = kSegments[*s - 'a'];
            for (int y = box[1]; y < box[1] + box[3]; ++y) {
                for (int x = box[0]; x < box[0] + box[2]; ++x) {
                    // Rows run from the top of the sheet, four bytes per pixel.
                    std::uint8_t* p = &pixels[std::size_t(((cy + y) * width + cx + x) * 4)];
                    // Opaque white is the same in premultiplied and straight alpha.
                    p[0] = p[1] = p[2] = p[3] = 255;
                }
            }
        }
    }
    return pixels;
}

// A character-map line of digits: one quad per character, cut from the grid.
class DigitsNode : public AtlasNode {
public:
    // `_text` is set before init because the atlas capacity is the text length. The quads are then
    // filled by an explicit `updateAtlasValues` call.
    static DigitsNode* create(Texture2D* texture, const std::string& text) {
        auto* node = new (std::nothrow) DigitsNode();
        if (!node) return nullptr;
        node->_text = text;
        if (!node->initWithTexture(texture, kCellW, kCellH, std::int64_t(text.size()))) {
            delete node;
            return nullptr;
        }
        node->updateAtlasValues();
        node->autorelease();
        return node;
    }

    void updateAtlasValues() override {
        // Without an atlas, or with a grid that has no columns, there is nothing to fill, and the
        // division and modulo below would be invalid.
        if (!_textureAtlas || _itemsPerRow <= 0) return;
        Texture2D* texture = _textureAtlas->getTexture();
        const float texW = float(texture->getPixelsWide());
        const float texH = float(texture->getPixelsHigh());
        // When the node folds opacity into colour, the displayed colour is already scaled, and the
        // quads carry it as it is.
        const Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
        V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
        for (std::size_t i = 0; i < _text.size(); ++i) {
            const int digit = _text[i] - '0';
            // Texture coordinates of the digit's cell. For digit 7 on the 80 x 48 sheet with 5 per
            // row: left = 32/80 = 0.4, top = 24/48 = 0.5, right = 0.6 and bottom = 1.0.
            const float left = float((digit % _itemsPerRow) * _itemWidth) / texW;
            const float top = float((digit / _itemsPerRow) * _itemHeight) / texH;
            const float right = left + float(_itemWidth) / texW;
            const float bottom = top + float(_itemHeight) / texH;
            // Characters are laid side by side, one cell width apart, starting at x = 0.
            const float x = float(i) * float(_itemWidth);
            V3F_C4B_T2F_Quad& q = quads[i];
            // Texture rows count from the top, so the quad's lower corners take the `bottom`
            // coordinate and its upper corners `top`.
            q.bottomLeft = {Vec3(x, 0, 0), colour, {left, bottom}};
            q.bottomRight = {Vec3(x + float(_itemWidth), 0, 0), colour, {right, bottom}};
            q.topLeft = {Vec3(x, float(_itemHeight), 0), colour, {left, top}};
            q.topRight = {Vec3(x + float(_itemWidth), float(_itemHeight), 0), colour, {right, top}};
        }
        // Exactly one quad per character is drawn.
        _quadsToDraw = std::int64_t(_text.size());
        // The content size spans the whole line, so anchoring and positioning treat it as one
        // block.
        setContentSize(Size(float(_text.size()) * float(_itemWidth), float(_itemHeight)));
    }
    // Colour or opacity changes rebuild the quads, so their vertex colours follow the displayed
    // colour.
    void updateColor() override { updateAtlasValues(); }

private:
    // The constructor is private, so nodes come only from `create`.
    DigitsNode() = default;
    std::string _text;
};

class AtlasNodeTest : public SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        // A scale of 1 makes grid sizes in pixels equal to points. TearDown restores it because
        // the grid test changes it.
        _director->setContentScaleFactor(1.0f);
    }
    void TearDown() override {
        if (_director) _director->setContentScaleFactor(1.0f);
        SceneFrameTest::TearDown();
    }

    Texture2D* texture(const std::vector<std::uint8_t>& pixels, int width, int height, bool premultiplied,
                       const std::string& key) {
        // `adopt` takes the new image's only reference. Setting the pointer to null after
        // `addImage` gives that reference up, leaving the texture to the cache.
        auto image = dk::RefPtr<Image>::adopt(new Image());
        EXPECT_TRUE(
            image->initWithRawData(pixels.data(), std::int64_t(pixels.size()), width, height, 8, premultiplied));
        // The key is given by the caller, and `blank` puts the size and premultiplication into it.
        Texture2D* t = _director->getTextureCache()->addImage(image, key);
        image = nullptr;
        EXPECT_NE(t, nullptr);
        return t;
    }
    Texture2D* blank(int width, int height, bool premultiplied) {
        // Every byte is 255, so each pixel is opaque white.
        return texture(std::vector<std::uint8_t>(std::size_t(width * height * 4), 255), width, height, premultiplied,
                       std::to_string(width) + "x" + std::to_string(height) + (premultiplied ? "pm" : ""));
    }
};

TEST_F(AtlasNodeTest, TheGridComesFromTheTextureSize) {
    const struct {
        float contentScale;
        bool ignoreContentScale;
        int perRow, perColumn;
    } cases[] = {{1, false, 16, 4}, {2, false, 8, 2}, {2, true, 16, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.contentScale << (c.ignoreContentScale ? ", ignored" : ""));
        _director->setContentScaleFactor(c.contentScale);
        auto* node = DigitsNode::create(blank(256, 64, false), "");
        ASSERT_NE(node, nullptr);
        // The flag counts at the next grid computation: initialise again.
        node->setIgnoreContentScale(c.ignoreContentScale);
        // The capacity of 4 becomes both the quads to draw and the atlas capacity.
        ASSERT_TRUE(node->initWithTexture(node->getTexture(), 16, 16, 4));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow);
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn);
        EXPECT_EQ(node->getQuadsToDraw(), 4);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 4);
    }
}

TEST_F(AtlasNodeTest, PremultipliedTexturesFoldTheOpacityIntoTheColour) {
    auto* node = DigitsNode::create(blank(256, 64, true), "12");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isColorPremultipliedByOpacity());
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // With opacity 128, colour (200, 100, 50) is displayed as each channel x 128 / 255: 100.4,
    // 50.2 and 25.1, stored as 100, 50 and 25. The quad carries those with alpha 128, while
    // `getColor` keeps the given colour.
    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 50, 25));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    EXPECT_EQ(node->getTextureAtlas()->getQuads()[1].topRight.color, Color4B(100, 50, 25, 128));
    // At full opacity the scaling factor is 1, so the displayed colour is the given one.
    node->setOpacity(255);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));

    // Switching the folding off keeps the colour the node was given.
    node->setOpacity(128);
    // Turning folding off at opacity 128 leaves the displayed colour unscaled.
    node->setColorPremultipliedByOpacity(false);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
}

TEST_F(AtlasNodeTest, StraightAlphaTexturesKeepTheColourAndBlendBySourceAlpha) {
    auto* node = DigitsNode::create(blank(256, 64, false), "7");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->isColorPremultipliedByOpacity());
    EXPECT_EQ(node->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));

    // A premultiplied texture given later brings its blend function and the folding with it.
    node->setTexture(blank(32, 32, true));
    // The premultiplied texture changes the blend and turns folding on, and the atlas now draws
    // with the new texture.
    EXPECT_EQ(node->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(node->isColorPremultipliedByOpacity());
    EXPECT_EQ(node->getTexture(), node->getTextureAtlas()->getTexture());
}

TEST_F(AtlasNodeTest, DigitsDrawnFromTheSheet) {
    // The sheet is 5 x 2 cells of 16 x 24 pixels, uploaded as premultiplied.
    Texture2D* sheet = texture(digitSheet(), 5 * kCellW, 2 * kCellH, true, "digits");
    ASSERT_NE(sheet, nullptr);
    // Nearest-pixel filtering keeps segment edges sharp when scaled by 4, so the probes land on
    // pure colour.
    sheet->setAliasTexParameters();
    Scene* scene = Scene::create();
    _director->runWithScene(scene);

    // At scale 4 each 16 x 24 cell covers 64 x 96 pixels on screen.
    constexpr float kScale = 4.0f;
    struct Line {
        const char* text;
        Vec2 at;
        std::uint8_t opacity;
        RGBA lit;
    };
    // The second line at opacity 128 folds orange to (128, 80, 0), since 160 x 128 / 255 = 80.3.
    // Over black, the premultiplied blend adds only that colour.
    const Line lines[] = {
        {"0123456789", Vec2(40, 400), 255, {255, 160, 0, 255}},
        {"2026", Vec2(40, 100), 128, {128, 80, 0, 255}},
    };
    for (const Line& line : lines) {
        DigitsNode* node = DigitsNode::create(sheet, line.text);
        ASSERT_NE(node, nullptr);
        node->setAnchorPoint(Vec2(0, 0));
        node->setPosition(line.at);
        node->setScale(kScale);
        node->setColor(Color3B(255, 160, 0));
        node->setOpacity(line.opacity);
        scene->addChild(node);
        EXPECT_EQ(node->getGLProgramState()->getGLProgram(),
                  GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    }
    nextFrame();
    const Frame& frame = nextFrame();
    ASSERT_FALSE(frame.empty());
    // The picture is also saved as a PNG file.
    EXPECT_TRUE(frame.writePng("atlas_node.png"));

    // Each character's middle, top and bottom segments, lit exactly where its digit has them.
    const struct {
        char segment;
        float x, yFromTop;
    } probes[] = {{'a', 8, 2.5f}, {'g', 8, 11.5f}, {'d', 8, 21.5f}, {'b', 13.5f, 7}, {'e', 2.5f, 17}};
    const RGBA black{0, 0, 0, 255};
    for (const Line& line : lines) {
        for (std::size_t i = 0; line.text[i]; ++i) {
            const int digit = line.text[i] - '0';
            for (const auto& p : probes) {
                const bool lit = std::string(kDigitSegments[digit]).find(p.segment) != std::string::npos;
                // The screen's y runs up while cell y runs down, so y becomes 24 - yFromTop. For
                // "2026", character 0's 'd' probe lands at x = 40 + 8 x 4 = 72 and y = 100 + 2.5 x
                // 4 = 110.
                const int x = int(line.at.x + (float(i * kCellW) + p.x) * kScale);
                const int y = int(line.at.y + (float(kCellH) - p.yFromTop) * kScale);
                // Each channel may differ from the expected colour by up to 2.
                EXPECT_TRUE(near(frame.at(x, y), lit ? line.lit : black, 2))
                    << line.text << "[" << i << "] segment " << p.segment << " at (" << x << ", " << y
                    << "): " << frame.at(x, y);
            }
        }
    }
}

}  // namespace
}  // namespace dk::test
