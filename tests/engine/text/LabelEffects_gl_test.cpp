// Label effects on the offscreen context, as a player sees them: plain, shadow, outline, glow,
// bold, italics, strikethrough and underline in the Latin and the CJK font, and a system-font label
// with an outline, written as label_effects.png and probed (the outline colour at the glyphs'
// edges, the shadow colour at the offset, a line under each line of text). Also: a label outside
// the window is not tested again while nothing moves, and a handed-out letter's new colour reaches
// the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/engine/text/LabelFixture.h"

namespace dk {
namespace {

using test::fonts::kNoto;
using test::fonts::kRusso;

const test::RGBA kBackground{40, 40, 70, 255};

bool isBackground(const test::RGBA& c) { return test::near(c, kBackground, 6); }
bool isWhite(const test::RGBA& c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool isDark(const test::RGBA& c) { return c.r < 50 && c.g < 50 && c.b < 60; }
// One channel well above the other two.
bool leans(const test::RGBA& c, int channel) {
    const int v[3] = {c.r, c.g, c.b};
    return v[channel] > v[(channel + 1) % 3] + 40 && v[channel] > v[(channel + 2) % 3] + 40;
}

struct Box {
    int x0, y0, x1, y1;  // GL window coordinates, x1 and y1 exclusive
};

Box boxOf(Label* label) {
    const Rect r = label->getBoundingBox();
    return {int(r.getMinX()), int(r.getMinY()), int(r.getMaxX()) + 1, int(r.getMaxY()) + 1};
}

int countIn(const test::Frame& frame, const Box& b, const std::function<bool(const test::RGBA&)>& test) {
    int n = 0;
    for (int y = std::max(0, b.y0); y < std::min(frame.height, b.y1); ++y)
        for (int x = std::max(0, b.x0); x < std::min(frame.width, b.x1); ++x) n += test(frame.at(x, y));
    return n;
}

// Scanning each row from the left, the first pixel that is not background: how many of those rows
// meet it in the expected colour, of all rows that meet ink at all.
struct EdgeScan {
    int rows = 0;
    int matching = 0;
};
EdgeScan leftEdges(const test::Frame& frame, const Box& b, const std::function<bool(const test::RGBA&)>& expected) {
    EdgeScan scan;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            const test::RGBA c = frame.at(x, y);
            if (isBackground(c)) continue;
            // Faint antialiasing is skipped: the edge is where the ink shows.
            if (std::abs(c.r - kBackground.r) + std::abs(c.g - kBackground.g) + std::abs(c.b - kBackground.b) < 90)
                continue;
            ++scan.rows;
            scan.matching += expected(c);
            break;
        }
    }
    return scan;
}

// The share of pixels of row y between x0 and x1 that are white.
double whiteShare(const test::Frame& frame, int y, int x0, int x1) {
    int white = 0;
    for (int x = x0; x < x1; ++x) white += isWhite(frame.at(x, y));
    return x1 > x0 ? double(white) / double(x1 - x0) : 0.0;
}

// The best white share of the rows within two pixels of y.
double bestWhiteShareNear(const test::Frame& frame, float y, int x0, int x1) {
    double best = 0.0;
    for (int row = int(y) - 2; row <= int(y) + 2; ++row) best = std::max(best, whiteShare(frame, row, x0, x1));
    return best;
}

class LabelEffectsTest : public test::LabelTest {
protected:
    test::Frame drawScene(Scene* scene) {
        renderThroughCamera(scene, scene->getDefaultCamera());
        return readFrame();
    }
};

TEST_F(LabelEffectsTest, EveryEffectInBothFontsAsAPlayerSeesIt) {
    RefPtr<Scene> scene(Scene::create());
    ASSERT_TRUE(scene);
    LayerColor* back = LayerColor::create(Color4B(kBackground.r, kBackground.g, kBackground.b, 255), 1500, 750);
    scene->addChild(back);

    const Color4B outlineRed(255, 0, 0, 255);
    const Size shadowOffset(5, -5);
    struct Column {
        const char* font;
        float x;
        std::vector<std::string> texts;  // plain, shadow, outline, glow, bold, italics, strikethrough, underline
    };
    const Column columns[] = {
        {kRusso,
         30,
         {"PLAIN Swish", "SHADOW Swish", "OUTLINE Swish", "GLOW Swish", "BOLD Swish", "ITALICS Swish", "STRIKE Swish",
          "UNDER\nLINED Swish"}},
        {kNoto,
         560,
         {"\u666E\u901A\u7BEE\u7403", "\u9634\u5F71\u7BEE\u7403", "\u63CF\u8FB9\u7BEE\u7403",
          "\u53D1\u5149\u7BEE\u7403", "\u7C97\u4F53\u7BEE\u7403", "\u659C\u4F53\u7BEE\u7403",
          "\u5220\u9664\u7EBF\u7BEE\u7403", "\u4E0B\u5212\u7EBF\n\u4E24\u884C\u5B57"}},
    };
    struct Made {
        Label* plain;
        Label* shadow;
        Label* outline;
        Label* glow;
        Label* strike;
        Label* underline;
    };
    std::vector<Made> made;
    for (const Column& column : columns) {
        std::vector<Label*> labels;
        for (std::size_t i = 0; i < column.texts.size(); ++i) {
            Label* label = Label::createWithFontFile(column.texts[i], column.font, 40);
            EXPECT_NE(label, nullptr) << column.texts[i];
            if (!label) return;
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(Vec2(column.x, i < 7 ? 665.0f - 85.0f * float(i) : 20.0f));
            scene->addChild(label);
            labels.push_back(label);
        }
        labels[1]->enableShadow(Color4B(0, 0, 0, 255), shadowOffset, 0);
        labels[2]->enableOutline(outlineRed, 3);
        labels[3]->enableGlow(Color4B(255, 230, 0, 255));
        labels[4]->enableBold();
        labels[5]->enableItalics();
        labels[6]->enableStrikethrough();
        labels[7]->enableUnderline();
        made.push_back({labels[0], labels[1], labels[2], labels[3], labels[6], labels[7]});
    }

    Label* system = Label::createWithSystemFont("SYSTEM OUTLINE", "sans-serif", 44);
    ASSERT_NE(system, nullptr);
    system->setAnchorPoint(Vec2::ZERO);
    system->setPosition(Vec2(1060, 660));
    system->enableOutline(Color4B(0, 220, 0, 255), 3);
    scene->addChild(system);
    Label* systemPlain = Label::createWithSystemFont("SYSTEM PLAIN", "sans-serif", 44);
    systemPlain->setAnchorPoint(Vec2::ZERO);
    systemPlain->setPosition(Vec2(1060, 575));
    scene->addChild(systemPlain);

    scene->onEnter();
    const test::Frame frame = drawScene(scene);
    EXPECT_TRUE(frame.writePng("label_effects.png"));
    scene->onExit();

    for (std::size_t c = 0; c < made.size(); ++c) {
        SCOPED_TRACE(c == 0 ? "Latin" : "CJK");
        const Made& m = made[c];

        // Outline: the glyphs' left edges are red, the letters inside white.
        const Box outline = boxOf(m.outline);
        const EdgeScan edges = leftEdges(frame, outline, [](const test::RGBA& px) { return leans(px, 0); });
        EXPECT_GT(edges.rows, 20);
        EXPECT_GE(edges.matching, edges.rows * 9 / 10) << edges.matching << " of " << edges.rows;
        EXPECT_GT(countIn(frame, outline, isWhite), 200);
        EXPECT_GT(countIn(frame, outline, [](const test::RGBA& px) { return px.r > 200 && px.g < 60 && px.b < 60; }),
                  200);
        // The plain label has no such edge.
        EXPECT_EQ(leftEdges(frame, boxOf(m.plain), [](const test::RGBA& px) { return leans(px, 0); }).matching, 0);

        // Shadow: where a white letter pixel moved by the offset lands off the letters, it is black.
        const Box shadow = boxOf(m.shadow);
        int landed = 0, dark = 0, bare = 0;
        for (int y = shadow.y0; y < shadow.y1; ++y)
            for (int x = shadow.x0; x < shadow.x1; ++x) {
                if (!isWhite(frame.at(x, y))) continue;
                const test::RGBA moved = frame.at(x + int(shadowOffset.width), y + int(shadowOffset.height));
                if (moved.r + moved.g + moved.b > 600) continue;
                ++landed;
                dark += isDark(moved);
                bare += isBackground(moved);
            }
        EXPECT_GT(landed, 50);
        // Dark but where the letters' own soft edges fall over the shadow; never the bare background.
        EXPECT_GE(dark, landed * 7 / 10) << dark << " of " << landed;
        EXPECT_LE(bare, landed / 50) << bare << " of " << landed;
        EXPECT_LT(countIn(frame, boxOf(m.plain), isDark), 5) << "the plain label casts no shadow";

        // Glow: a warm rim around the letters, which the plain label has not.
        auto warm = [](const test::RGBA& px) { return !isWhite(px) && px.r > px.b + 25 && px.g > px.b + 15; };
        EXPECT_GT(countIn(frame, boxOf(m.glow), warm), 100);
        EXPECT_LT(countIn(frame, boxOf(m.plain), warm), 5);

        // Underline: under each of the two lines, a white line across its width; strikethrough:
        // through the middle of its line. Nothing as solid runs through the plain label.
        const Vec2 under = m.underline->getPosition();
        ASSERT_EQ(m.underline->getStringNumLines(), 2);
        const float h = m.underline->getTextHeight() / 2.0f;
        for (int line = 0; line < 2; ++line) {
            const float y = under.y + float(1 - line) * h;
            const int x0 = int(under.x + m.underline->getLinesOffsetX()[std::size_t(line)]) + 2;
            const int x1 = int(under.x + m.underline->getLinesOffsetX()[std::size_t(line)] +
                               m.underline->getLinesWidth()[std::size_t(line)]) -
                2;
            EXPECT_GE(bestWhiteShareNear(frame, y, x0, x1), 0.97) << "line " << line;
            // The text of the line is above its underline.
            EXPECT_GT(countIn(frame, {x0, int(y) + 6, x1, int(y + h)}, isWhite), 100) << "line " << line;
        }
        const Vec2 strike = m.strike->getPosition();
        const float strikeY = strike.y + m.strike->getTextHeight() / 2.0f;
        const int sx1 = int(strike.x + m.strike->getLinesWidth()[0]) - 2;
        EXPECT_GE(bestWhiteShareNear(frame, strikeY, int(strike.x) + 2, sx1), 0.97);
        const Vec2 plain = m.plain->getPosition();
        EXPECT_LT(bestWhiteShareNear(frame, plain.y + m.plain->getTextHeight() / 2.0f, int(plain.x) + 2,
                                     int(plain.x + m.plain->getLinesWidth()[0]) - 2),
                  0.8);
    }

    // The system-font outline is rendered with its text: green edges, white letters.
    const Box outlined = boxOf(system);
    const EdgeScan green = leftEdges(frame, outlined, [](const test::RGBA& px) { return leans(px, 1); });
    EXPECT_GT(green.rows, 20);
    EXPECT_GE(green.matching, green.rows * 9 / 10) << green.matching << " of " << green.rows;
    EXPECT_GT(countIn(frame, outlined, isWhite), 200);
    EXPECT_EQ(leftEdges(frame, boxOf(systemPlain), [](const test::RGBA& px) { return leans(px, 1); }).matching, 0);
}

// A label with a way to read and set whether it was last found inside the window.
class CullingLabel : public Label {
public:
    static RefPtr<CullingLabel> make(const std::string& text) {
        auto label = RefPtr<CullingLabel>::adopt(new CullingLabel());
        TrueTypeConfig config;
        config.fontFilePath = kRusso;
        config.fontSize = 40;
        EXPECT_TRUE(label->initWithFontConfig(config, text, TextHAlignment::LEFT, 0));
        return label;
    }
    bool insideBounds() const { return _insideBounds; }
    void setInsideBounds(bool inside) { _insideBounds = inside; }

private:
    CullingLabel() : Label(TextHAlignment::LEFT, TextVAlignment::TOP) {}
};

TEST_F(LabelEffectsTest, ALabelOutsideTheWindowIsNotTestedAgainWhileNothingMoves) {
    RefPtr<Scene> scene(Scene::create());
    RefPtr<CullingLabel> label = CullingLabel::make("Out of sight");
    label->setPosition(Vec2(-900, 300));
    scene->addChild(label);
    _director->runWithScene(scene);
    _director->mainLoop();  // the scene is running from here on
    Camera* camera = scene->getDefaultCamera();
    ASSERT_EQ(_director->getRunningSceneCamera(), camera);

    // One frame as the director's camera pass makes it; the commands the label queued.
    auto frame = [&] {
        Camera::setVisitingCamera(camera);
        _director->pushProjectionMatrix(0);
        _director->loadProjectionMatrix(camera->getViewProjectionMatrix(), 0);
        scene->visit(renderer(), scene->getNodeToParentTransform(), 0);
        std::size_t queued = 0;
        const RenderQueue& queue = renderer()->getRenderQueue(0);
        for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
            for (RenderCommand* c : queue.getSubQueue(RenderQueue::Group(g)))
                queued += c->getType() == RenderCommand::Type::CUSTOM;
        }
        renderer()->render();
        _director->popProjectionMatrix(0);
        Camera::setVisitingCamera(nullptr);
        return queued;
    };

    EXPECT_EQ(frame(), 0u);
    EXPECT_FALSE(label->insideBounds());
    EXPECT_EQ(frame(), 0u);
    // Were the label tested again, the answer set here would not survive the next frame.
    label->setInsideBounds(true);
    EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(label->insideBounds());
    // Moving it tests it again.
    label->setPosition(Vec2(-950, 300));
    EXPECT_EQ(frame(), 0u);
    EXPECT_FALSE(label->insideBounds());
    label->setPosition(Vec2(700, 300));
    EXPECT_EQ(frame(), 1u);
    EXPECT_TRUE(label->insideBounds());
}

TEST_F(LabelEffectsTest, AHandedOutLetterRecolouredReachesTheScreen) {
    RefPtr<Scene> scene(Scene::create());
    Label* label = Label::createWithFontFile("OO", kRusso, 120);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(600, 300));
    scene->addChild(label);
    scene->onEnter();
    auto countRed = [&](const test::Frame& f) {
        return countIn(f, boxOf(label), [](const test::RGBA& px) { return px.r > 200 && px.g < 40 && px.b < 40; });
    };
    auto countWhite = [&](const test::Frame& f) { return countIn(f, boxOf(label), isWhite); };
    // Handed out first: a letter placed anew writes its whole quad anyway.
    LabelLetter* second = label->getLetter(1);
    ASSERT_NE(second, nullptr);
    const test::Frame before = drawScene(scene);
    EXPECT_EQ(countRed(before), 0);
    const int white = countWhite(before);
    EXPECT_GT(white, 1000);

    second->setColor(Color3B(255, 0, 0));
    const test::Frame after = drawScene(scene);
    // About half the ink turned red.
    EXPECT_GT(countRed(after), white / 3);
    EXPECT_LT(countWhite(after), white * 2 / 3);
    scene->onExit();
}

}  // namespace
}  // namespace dk
