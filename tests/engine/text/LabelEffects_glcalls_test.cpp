// Label effects against the GL call recorder: which program each font and effect draws with, what
// a label queues on the renderer (read back from its queue, the custom commands run by hand), the
// passes of a shadowed or outlined label with the uniforms fed to each, and what turning effects on
// and off does to the label: outline, glow, bold, italics, underline and their switching off, the
// system-font text and shadow sprites and how colour, opacity, blending, camera mask and global z
// reach them.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/RenderCommand.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/Label.h"
#include "engine/text/LabelLetter.h"
#include "tests/engine/text/FontTestSupport.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using Recorder = test::GLCallRecorder;
using test::fonts::kNoto;
using test::fonts::kRusso;

// Fixed locations that SetUp gives the recorder for the label uniforms and the MVP matrix.
// passes() and mvpTranslations() pick calls out by these values alone, so they must stay distinct
// and match the table in SetUp.
constexpr GLint kTextColorAt = 21;
constexpr GLint kEffectColorAt = 22;
constexpr GLint kEffectTypeAt = 23;
constexpr GLint kMVPAt = 30;

// A label whose drawing state a test may read and, where the engine has no way yet, set.
class ProbeLabel : public Label {
public:
    // The label is made with new and handed to RefPtr::adopt instead of a create function, because
    // the constructor is private to ProbeLabel. It uses LEFT alignment and a maximum line width of
    // 0, and an init failure is reported against the font file.
    static RefPtr<ProbeLabel> make(const std::string& text, const std::string& file = kRusso, float size = 40.0f) {
        auto label = RefPtr<ProbeLabel>::adopt(new ProbeLabel());
        TrueTypeConfig config;
        config.fontFilePath = file;
        config.fontSize = size;
        EXPECT_TRUE(label->initWithFontConfig(config, text, TextHAlignment::LEFT, 0)) << file;
        label->getContentSize();  // laid out
        return label;
    }

    // These read-only views of Label's protected drawing state let the shadow and dirty-flag tests
    // check what visit() did without drawing a frame.
    const Mat4& shadowTransform() const { return _shadowTransform; }
    bool shadowDirty() const { return _shadowDirty; }
    bool contentDirty() const { return _contentDirty; }
    bool insideBounds() const { return _insideBounds; }

private:
    ProbeLabel() : Label(TextHAlignment::LEFT, TextVAlignment::TOP) {}
};

// Compares all 16 floats exactly, with no tolerance, so a test can show that the shadow transform
// was never written rather than merely left nearly the same.
bool same(const Mat4& a, const Mat4& b) { return std::equal(a.m, a.m + 16, b.m); }

// Formats to two decimals so that float uniform values and double expectations compare as equal
// text. For example, 128/255.0 = 0.50196 and the float 0.5019608 both print as "0.50".
std::string colour(double r, double g, double b, double a) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f,%.2f,%.2f", r, g, b, a);
    return text;
}
std::string colour(const Color4F& c) { return colour(c.r, c.g, c.b, c.a); }

// The label uniforms set and the draws made, in order: "type=1", "effect=r,g,b,a", "text=r,g,b,a",
// "draw".
std::vector<std::string> passes() {
    // Keeps call order: each uniform call lands before the draw it feeds, and a uniform that is
    // never sent leaves no entry, so a pass can appear as a bare "draw".
    std::vector<std::string> out;
    for (const test::GLCall& call : Recorder::calls()) {
        if (call.name == "glDrawElements") out.push_back("draw");
        // Recorded arguments are doubles; args[0] is the location and args[1] the integer value,
        // so the int cast turns 1.0 back into "type=1".
        if (call.name == "glUniform1i" && call.args[0] == kEffectTypeAt)
            out.push_back("type=" + std::to_string(int(call.args[1])));
        // A glUniform4f call to any other location is skipped, so only the text and effect colours
        // show up in the sequence.
        if (call.name == "glUniform4f" && (call.args[0] == kTextColorAt || call.args[0] == kEffectColorAt))
            out.push_back(std::string(call.args[0] == kTextColorAt ? "text=" : "effect=") +
                          colour(call.args[1], call.args[2], call.args[3], call.args[4]));
    }
    return out;
}

// The x and y translation of every model-view-projection matrix sent, in order.
std::vector<std::pair<double, double>> mvpTranslations() {
    std::vector<std::pair<double, double>> out;
    // Column-major 4x4 matrices keep the x and y translation in elements 12 and 13. The size check
    // skips any call recorded without all 16 values.
    for (const test::GLCall& call : Recorder::named("glUniformMatrix4fv"))
        if (call.args[0] == kMVPAt && call.values.size() == 16) out.emplace_back(call.values[12], call.values[13]);
    return out;
}

class LabelEffectsCalls : public ::testing::Test {
protected:
    // Order matters. The recorder is reset and given its uniform table before any program exists,
    // and the program caches are destroyed next, so every program this test uses is linked against
    // the locations above.
    void SetUp() override {
        // Wipes whatever the last test left in the recorder, including its uniform table and call
        // log.
        Recorder::reset();
        // Programs built from here on find the label uniforms and the model-view-projection.
        Recorder::uniforms() = {{"u_textColor", GL_FLOAT_VEC4, 1, kTextColorAt},
                                {"u_effectColor", GL_FLOAT_VEC4, 1, kEffectColorAt},
                                {"u_effectType", GL_INT, 1, kEffectTypeAt},
                                {"DK_MVPMatrix", GL_FLOAT_MAT4, 1, kMVPAt}};
        // GPU capabilities are read from the recorder's simulated source rather than a real
        // driver, so the engine's feature choices do not depend on the machine.
        Configuration::getInstance()->gatherGPUInfo(Recorder::gpuSource(true, true));
        // The program state cache is destroyed before the program cache so that no cached state
        // still points at a program that is going away.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        // Clears remembered GL state, so the binds and blends this test records do not hang on
        // what an earlier test left current.
        GLStateCache::invalidate();
        // A scale factor of 1 keeps points equal to pixels, so offsets such as (4, -6) appear
        // unchanged in the MVP translations.
        Director::getInstance()->setContentScaleFactor(1.0f);
        // Calls made while setting up are dropped, so counts such as glTexImage2D cover only the
        // test body.
        Recorder::clearCalls();
    }
    void TearDown() override {
        renderer()->render();  // drops queued commands before their owners go
        // Objects from the create functions sit in the autorelease pool. Clearing it here releases
        // them before the program caches and the FreeType library they may use are torn down.
        AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        FontFreeType::releaseLibrary();
    }

    static Renderer* renderer() { return Director::getInstance()->getRenderer(); }

    // One frame of the label as its parent would visit it; the commands it queued, in queue order.
    static std::vector<RenderCommand*> visit(Label* label, std::uint32_t flags = Node::FLAGS_TRANSFORM_DIRTY) {
        // Rendering first empties the queue of a previous visit, so the commands read below come
        // only from this one.
        renderer()->render();
        // An identity parent transform makes the label's MVP translation equal its own position,
        // which is why AShadowedTrueTypeLabel expects exactly 100, 200. The transform-dirty flag
        // by default makes the label recompute its transforms even when nothing moved.
        label->visit(renderer(), Mat4::IDENTITY, flags);
        std::vector<RenderCommand*> queued;
        // Only render queue 0 is read. Groups are walked in enum order, so the result keeps the
        // renderer's order, for example shadow sprite before text sprite.
        const RenderQueue& queue = renderer()->getRenderQueue(0);
        for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g)
            for (RenderCommand* c : queue.getSubQueue(RenderQueue::Group(g))) queued.push_back(c);
        return queued;
    }

    // What the renderer does on reaching the custom commands, recorded from a clean slate.
    static void runCustom(const std::vector<RenderCommand*>& queued) {
        // Triangle commands are not executed here, so a glDrawElements count covers only what the
        // label's custom command draws.
        Recorder::clearCalls();
        // The static_cast is justified only by the CUSTOM type check just before it.
        for (RenderCommand* c : queued)
            if (c->getType() == RenderCommand::Type::CUSTOM) static_cast<CustomCommand*>(c)->execute();
    }

    // Laid-out labels in the fixture bitmap font and character map.
    static RefPtr<Label> bitmapFontLabel(const std::string& text) {
        // Starts as an empty system-font label and is switched to the fixture bitmap font, then
        // laid out with getContentSize. A failed load is reported but the label is still returned,
        // so callers assert on it.
        RefPtr<Label> label(Label::createWithSystemFont("", "sans-serif", 12));
        EXPECT_TRUE(label->setBitmapFontFile(test::fonts::bitmapFontDir() + "/russo.fnt"));
        label->setString(text);
        label->getContentSize();
        return label;
    }
    static RefPtr<Label> charMapLabel(const std::string& text) {
        RefPtr<Label> label(Label::createWithSystemFont("", "sans-serif", 12));
        // Same pattern as above with the digits character map, whose cells begin at "0", so only
        // digit strings such as "12" or "1234" lay out.
        EXPECT_TRUE(label->setCharMapFromPlist(test::fonts::bitmapFontDir() + "/digits.plist"));
        label->setString(text);
        label->getContentSize();
        return label;
    }

    // Because SetUp destroyed the cache, the name lookup returns the program built in this test,
    // and it can be compared by pointer with what a label holds.
    static GLProgram* program(const char* name) { return GLProgramCache::getInstance()->getGLProgram(name); }
    // A label without program state gives null here, so the comparison fails cleanly instead of
    // crashing.
    static GLProgram* programOf(const Label* label) {
        const GLProgramState* state = label->getGLProgramState();
        return state ? state->getGLProgram() : nullptr;
    }

    // As a fixture member, this is built before SetUp and destroyed after TearDown, so the
    // relative font paths resolve in res/ for the whole test.
    test::fonts::ResSearchPath _paths;
};

TEST_F(LabelEffectsCalls, EachFontAndEffectDrawsWithItsProgram) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("Dunk");
    EXPECT_EQ(programOf(label), program(GLProgram::SHADER_NAME_LABEL_NORMAL));
    // Outline size 2 on a TrueType label moves it from the label-normal program to the outline
    // program.
    label->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::OUTLINE);
    EXPECT_EQ(programOf(label), program(GLProgram::SHADER_NAME_LABEL_OUTLINE));
    // Glow rebuilds the font on a distance field and drops the outline. The outline size of 0
    // shows that glow replaces the outline rather than stacking on it.
    label->enableGlow(Color4B(0, 255, 0, 255));
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::GLOW);
    EXPECT_TRUE(label->getFontConfig().distanceFieldEnabled);
    EXPECT_EQ(label->getFontConfig().outlineSize, 0);
    EXPECT_EQ(programOf(label), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW));
    // Switching glow off keeps the distance-field atlas, so the label falls back to the
    // distance-field normal program, not the plain label program it began with.
    label->disableEffect(LabelEffect::GLOW);
    EXPECT_EQ(programOf(label), program(GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL));

    // Letters of bitmap fonts and character maps: the projection-only program, or the full one
    // once shadowed (the letters are then drawn under a transform of the label's own).
    for (RefPtr<Label> cells : {bitmapFontLabel("12"), charMapLabel("12")}) {
        ASSERT_TRUE(cells);
        // A shadow changes the program from the no-MVP variant to the full MVP one. The shadow
        // pass needs a transform of the label's own, offset by the shadow distance.
        EXPECT_EQ(programOf(cells), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        cells->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 0);
        EXPECT_EQ(programOf(cells), program(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    }
}

TEST_F(LabelEffectsCalls, GlowOnABitmapFontLabelDoesNothing) {
    // Each check below compares with a value taken before enableGlow: the effect stays NORMAL, the
    // effect colour stays the default opaque black, and both the atlas and the program state are
    // the same objects.
    RefPtr<Label> label = bitmapFontLabel("Glow");
    ASSERT_TRUE(label);
    FontAtlas* atlas = label->getFontAtlas();
    const GLProgramState* state = label->getGLProgramState();
    label->enableGlow(Color4B(0, 255, 0, 255));
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(colour(label->getEffectColor()), colour(0, 0, 0, 1));
    EXPECT_EQ(label->getFontAtlas(), atlas);
    EXPECT_EQ(label->getGLProgramState(), state);
    EXPECT_EQ(label->getFontKind(), LabelFontKind::BITMAP_FONT);
}

TEST_F(LabelEffectsCalls, OutlineOfSizeZeroOnlyRecoloursAnOutlineThatIsThere) {
    RefPtr<ProbeLabel> plain = ProbeLabel::make("Plain");
    FontAtlas* atlas = plain->getFontAtlas();
    // Size 0 on a label with no outline is a no-op: no effect, no colour stored, and the atlas
    // pointer is unchanged, so no new atlas was built.
    plain->enableOutline(Color4B(255, 0, 0, 255), 0);
    EXPECT_EQ(plain->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(colour(plain->getEffectColor()), colour(0, 0, 0, 1));
    EXPECT_EQ(plain->getFontConfig().outlineSize, 0);
    EXPECT_EQ(plain->getFontAtlas(), atlas);

    // A system-font outline is rendered into the text: a new colour renders it again, with the
    // outline it had.
    RefPtr<Label> system(Label::createWithSystemFont("Outline", "sans-serif", 40));
    ASSERT_TRUE(system);
    system->enableOutline(Color4B(0, 0, 255, 255), 3);
    system->getContentSize();
    ASSERT_NE(system->getTextSprite(), nullptr);
    const GLuint before = system->getTextSprite()->getTexture()->getGLName();
    // Calls are cleared here, so the single glTexImage2D below is the upload of exactly one new
    // text texture.
    Recorder::clearCalls();
    // Size 0 on a system font that already has an outline only changes the colour.
    // makeSystemFontDefinition below still reports stroke size 3 with the new red.
    system->enableOutline(Color4B(255, 0, 0, 255), 0);
    EXPECT_EQ(colour(system->getEffectColor()), colour(1, 0, 0, 1));
    system->getContentSize();
    ASSERT_NE(system->getTextSprite(), nullptr);
    EXPECT_NE(system->getTextSprite()->getTexture()->getGLName(), before);
    EXPECT_EQ(Recorder::count("glTexImage2D"), 1u);
    const SystemFontDefinition drawn = system->makeSystemFontDefinition();
    EXPECT_TRUE(drawn.strokeEnabled);
    EXPECT_EQ(drawn.strokeSize, 3.0f);
    EXPECT_EQ(drawn.strokeColor, Color3B(255, 0, 0));
}

TEST_F(LabelEffectsCalls, GlowIsForTrueTypeLabelsOnly) {
    RefPtr<Label> system(Label::createWithSystemFont("Glow", "sans-serif", 30));
    ASSERT_TRUE(system);
    // The text sprite is created first, so the pointer check below shows that enableGlow caused no
    // new render.
    system->getContentSize();
    Sprite* sprite = system->getTextSprite();
    ASSERT_NE(sprite, nullptr);
    GLProgramState* state = system->getGLProgramState();
    system->enableGlow(Color4B(255, 255, 0, 255));
    EXPECT_EQ(system->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(colour(system->getEffectColor()), colour(0, 0, 0, 1));
    EXPECT_EQ(system->getGLProgramState(), state);
    system->getContentSize();
    EXPECT_EQ(system->getTextSprite(), sprite) << "nothing was rendered again";
}

TEST_F(LabelEffectsCalls, BoldAddsOnePointOnceAndGoesWithItsShadow) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("BOLD");
    std::vector<float> plain;
    // Letter x positions before bold, used as the baseline for the kerning comparison.
    for (int i = 0; i < 4; ++i) plain.push_back(label->getLettersInfo()[std::size_t(i)].positionX);

    // Called twice on purpose: the additional kerning is 1, not 2, so bold does not stack.
    label->enableBold();
    label->enableBold();
    EXPECT_TRUE(label->isBold());
    EXPECT_EQ(label->getAdditionalKerning(), 1.0f);
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset().width, 0.9f);
    EXPECT_EQ(label->getShadowOffset().height, 0.0f);
    EXPECT_EQ(colour(label->getShadowColor()), colour(1, 1, 1, 1));
    label->getContentSize();
    // Kerning is added between letters, so letter i moves right by i points: BOLD gives offsets 0,
    // 1, 2, 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(label->getLettersInfo()[std::size_t(i)].positionX, plain[std::size_t(i)] + float(i)) << i;

    label->disableEffect(LabelEffect::BOLD);
    EXPECT_FALSE(label->isBold());
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getAdditionalKerning(), 0.0f);
    // The letters move back at once, without any other change to the label.
    label->getContentSize();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(label->getLettersInfo()[std::size_t(i)].positionX, plain[std::size_t(i)]) << i;

    // A system font gets no extra point, and loses none.
    RefPtr<Label> system(Label::createWithSystemFont("BOLD", "sans-serif", 30));
    // For a system font, bold leaves the kerning at 0 both on and off, so disabling cannot push it
    // below zero.
    system->enableBold();
    EXPECT_EQ(system->getAdditionalKerning(), 0.0f);
    system->disableEffect(LabelEffect::BOLD);
    EXPECT_EQ(system->getAdditionalKerning(), 0.0f);
}

TEST_F(LabelEffectsCalls, DisablingAllLeavesAPlainUprightLabel) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("Every effect");
    // Every effect is stacked at once, so the single ALL call below has to undo each of them.
    label->enableUnderline();
    label->enableBold();
    label->enableItalics();
    label->enableOutline(Color4B(0, 0, 0, 255), 1);
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_EQ(label->getUnderlineNode()->getParent(), label.get());
    // Underline draws with a DrawNode child at local z 100000, and italics show as an axis
    // rotation of 12 on X.
    EXPECT_EQ(label->getUnderlineNode()->getLocalZOrder(), 100000);
    EXPECT_EQ(label->getAxisRotationX(), 12.0f);
    // Underline once.
    DrawNode* lines = label->getUnderlineNode();
    // A second enableUnderline reuses the existing node rather than adding another child.
    label->enableUnderline();
    EXPECT_EQ(label->getUnderlineNode(), lines);

    // ALL resets the effect, outline size, bold and its shadow, kerning and italic rotation, and
    // removes the line node. The loop below shows that no DrawNode child is left behind.
    label->disableEffect(LabelEffect::ALL);
    EXPECT_EQ(label->getLabelEffect(), LabelEffect::NORMAL);
    EXPECT_EQ(label->getFontConfig().outlineSize, 0);
    EXPECT_FALSE(label->isBold());
    EXPECT_FALSE(label->isShadowEnabled());
    EXPECT_EQ(label->getAdditionalKerning(), 0.0f);
    EXPECT_EQ(label->getAxisRotationX(), 0.0f);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
    for (Node* child : label->getChildren()) EXPECT_EQ(dynamic_cast<DrawNode*>(child), nullptr);
    EXPECT_EQ(programOf(label), program(GLProgram::SHADER_NAME_LABEL_NORMAL));
}

TEST_F(LabelEffectsCalls, StylesOfTheFontConfigTurnOnTheirEffects) {
    TrueTypeConfig config;
    config.fontFilePath = kRusso;
    config.fontSize = 30;
    config.italics = true;
    config.bold = true;
    config.strikethrough = true;
    // Styles in the font config take effect at creation, without any enable call. Strikethrough
    // shares the underline node, so disabling it removes that node.
    RefPtr<Label> label(Label::createWithFontConfig(config, "Styled"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getAxisRotationX(), 12.0f);
    EXPECT_TRUE(label->isBold());
    EXPECT_TRUE(label->isStrikethrough());
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    label->disableEffect(LabelEffect::STRIKETHROUGH);
    EXPECT_FALSE(label->isStrikethrough());
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
}

TEST_F(LabelEffectsCalls, AShadowedEmptyLabelQueuesNothingAndPlacesNoShadow) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("");
    // An empty label gives the shadow nothing to draw. visit() queues no command, and shadowDirty
    // stays true because the shadow transform is never computed.
    label->enableShadow(Color4B(0, 0, 0, 128), Size(5, -5), 0);
    // A copy taken before the visit, compared exactly with same() afterwards.
    const Mat4 untouched = label->shadowTransform();
    EXPECT_TRUE(visit(label).empty());
    EXPECT_TRUE(label->shadowDirty());
    EXPECT_TRUE(same(label->shadowTransform(), untouched));

    // With a child to visit the label goes on, still without a text to shadow.
    label->enableUnderline();
    // An underline child makes the label go on to visit children, and the move sets a new
    // transform. Still, with no text, the shadow transform is not touched.
    label->setPosition(Vec2(100, 50));
    visit(label);
    EXPECT_TRUE(label->shadowDirty());
    EXPECT_TRUE(same(label->shadowTransform(), untouched));
}

TEST_F(LabelEffectsCalls, AShadowedTrueTypeLabelDrawsShadowThenTextInOneCommand) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("Swish");
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(100, 200));
    // Text colour (255, 128, 0) becomes the uniform 1, 0.50, 0, 1 in the text pass. Shadow alpha
    // 128 gives 0.50 in the shadow pass.
    label->setTextColor(Color4B(255, 128, 0, 255));
    label->enableShadow(Color4B(0, 0, 0, 128), Size(4, -6), 3);

    const std::vector<RenderCommand*> queued = visit(label);
    // Shadow and text are two draws inside one custom command, not two queued commands.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->getType(), RenderCommand::Type::CUSTOM);
    // After the visit the shadow transform has been computed, unlike in the empty-label case.
    EXPECT_FALSE(label->shadowDirty());
    // The blur of 3 never appears among the uniforms recorded here; only the shadow colour feeds
    // the shadow pass.
    runCustom(queued);
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"text=" + colour(0, 0, 0, 128 / 255.0), "draw",
                                        "text=" + colour(1, 128 / 255.0, 0, 1), "draw"}));
    // The shadow pass under the label's transform moved by the offset, the text pass under its own.
    const auto moved = mvpTranslations();
    // Shadow offset (4, -6) on position (100, 200) gives 104, 194 for the first pass. The second
    // pass uses the label's own transform.
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_DOUBLE_EQ(moved[0].first, 104.0);
    EXPECT_DOUBLE_EQ(moved[0].second, 194.0);
    EXPECT_DOUBLE_EQ(moved[1].first, 100.0);
    EXPECT_DOUBLE_EQ(moved[1].second, 200.0);
    // The label did not move for it.
    EXPECT_EQ(label->getPosition(), Vec2(100, 200));

    // Bold draws its copy in the text's colour (still in the program from the last frame, so
    // nothing is sent for either pass) 0.9 points to the right.
    label->disableEffect(LabelEffect::SHADOW);
    // Bold reuses the shadow path with offset (0.9, 0), so the first pass is translated to 100.9
    // while y stays at 200.
    label->enableBold();
    runCustom(visit(label));
    EXPECT_EQ(passes(), (std::vector<std::string>{"draw", "draw"}));
    const auto bold = mvpTranslations();
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_NEAR(bold[0].first, 100.9, 1e-4);
    EXPECT_DOUBLE_EQ(bold[0].second, 200.0);
}

TEST_F(LabelEffectsCalls, AnOutlinedTrueTypeLabelDrawsItsOutlineFirst) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("Rim");
    label->enableOutline(Color4B(0, 0, 255, 255), 3);
    // In the outline program the effect type uniform picks the pass: 1 draws the rim in the effect
    // colour, and 0 draws the text in the text colour, white by default.
    runCustom(visit(label));
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"type=1", "effect=" + colour(0, 0, 1, 1), "draw", "type=0",
                                        "text=" + colour(1, 1, 1, 1), "draw"}));

    // A shadow under an outlined label is its own pass of the same program.
    label->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 0);
    // With a shadow, type 2 comes first in the shadow colour, then the rim, then the text. The
    // text colour is not re-sent in the last pass, as the expected list shows.
    runCustom(visit(label));
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"type=2", "effect=" + colour(0, 0, 0, 1), "draw", "type=1",
                                        "effect=" + colour(0, 0, 1, 1), "draw", "type=0", "draw"}));
}

TEST_F(LabelEffectsCalls, GlowFeedsItsColourAndTheText) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("Glow");
    label->enableGlow(Color4B(255, 255, 0, 255));
    // Glow sends both colours up front and draws once; no effect type uniform is recorded for it.
    runCustom(visit(label));
    EXPECT_EQ(passes(),
              (std::vector<std::string>{"effect=" + colour(1, 1, 0, 1), "text=" + colour(1, 1, 1, 1), "draw"}));
}

TEST_F(LabelEffectsCalls, PlainLettersOfOtherFontsGoThroughTheBatchingQuadCommand) {
    for (RefPtr<Label> cells : {bitmapFontLabel("1234"), charMapLabel("1234")}) {
        ASSERT_TRUE(cells);
        // The trace tags failures with the font kind, so the bitmap font and the character map can
        // be told apart.
        SCOPED_TRACE(int(cells->getFontKind()));
        std::vector<RenderCommand*> queued = visit(cells);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->getType(), RenderCommand::Type::TRIANGLES);
        // Four letters at four vertices each gives 16, one quad per letter.
        EXPECT_EQ(static_cast<TrianglesCommand*>(queued[0])->getTriangles().vertCount, 16) << "one quad a letter";

        // Shadowed, they take two passes of the custom command instead.
        cells->enableShadow(Color4B(0, 0, 0, 255), Size(2, -2), 0);
        // Once shadowed, the letters leave the batching command and are drawn twice by the custom
        // command, once per pass.
        queued = visit(cells);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->getType(), RenderCommand::Type::CUSTOM);
        runCustom(queued);
        EXPECT_EQ(Recorder::count("glDrawElements"), 2u);
        // The letters are black for the shadow pass only.
        TextureAtlas* atlas = cells->getBatchNodes().at(0)->getTextureAtlas();
        // After the passes run, the first quad is white again. So the black of the shadow pass is
        // not left in the atlas.
        EXPECT_EQ(atlas->getQuads()[0].topLeft.color, Color4B(255, 255, 255, 255));
    }
}

TEST_F(LabelEffectsCalls, AUserBlendOutlivesTheDefaultOfTheFirstPage) {
    TrueTypeConfig config;
    config.fontFilePath = kRusso;
    config.fontSize = 30;
    // The label starts empty, so the blend function is set before any text exists. setString then
    // builds the first page of letters, and the checks show the additive blend was not replaced by
    // that page's default.
    RefPtr<Label> label(Label::createWithFontConfig(config, ""));
    label->setBlendFunc(BlendFunc::ADDITIVE);
    label->setString("Additive");
    runCustom(visit(label));
    EXPECT_EQ(label->getBlendFunc(), BlendFunc::ADDITIVE);
    const std::vector<test::GLCall> blends = Recorder::named("glBlendFunc");
    ASSERT_FALSE(blends.empty());
    // GL_SRC_ALPHA with GL_ONE is what the last glBlendFunc recorded, so additive blending is what
    // reached GL.
    EXPECT_EQ(blends.back().args[0], double(GL_SRC_ALPHA));
    EXPECT_EQ(blends.back().args[1], double(GL_ONE));
}

TEST_F(LabelEffectsCalls, SystemFontTextAndShadowSprites) {
    RefPtr<Label> label(Label::createWithSystemFont("Sprites", "sans-serif", 32));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getFontKind(), LabelFontKind::SYSTEM_FONT);
    // A system font draws its whole text as one sprite, so there are no letters to hand out.
    EXPECT_EQ(label->getLetter(0), nullptr);
    // Every property is set before the first layout. The checks after getContentSize show they
    // were carried over to the text sprite when it was created.
    label->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    label->setCameraMask(4);
    label->setGlobalZOrder(3.0f);
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    const Size size = label->getContentSize();
    Sprite* text = label->getTextSprite();
    ASSERT_NE(text, nullptr);
    // The label's content size is taken from the text sprite's.
    EXPECT_EQ(size, text->getContentSize());
    EXPECT_GT(size.width, 60.0f);
    EXPECT_EQ(text->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(text->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(text->getCameraMask(), 4);
    EXPECT_EQ(text->getGlobalZOrder(), 3.0f);
    EXPECT_EQ(text->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(text->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getShadowSprite(), nullptr);

    // A shadow in the text's own colour shows the same texture; another colour renders its own.
    label->enableShadow(Color4B(255, 255, 255, 255), Size(3, -3), 0);
    // Shadow colour white matches the default text colour, so the shadow sprite shows the text's
    // own texture, placed at the offset.
    Sprite* shadow = label->getShadowSprite();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getTexture(), text->getTexture());
    EXPECT_EQ(shadow->getPosition(), Vec2(3, -3));
    EXPECT_EQ(shadow->getCameraMask(), 4);
    EXPECT_EQ(shadow->getGlobalZOrder(), 3.0f);
    EXPECT_EQ(shadow->getDisplayedOpacity(), 128);
    // Same colour with a new offset keeps the same sprite and only moves it.
    label->enableShadow(Color4B(255, 255, 255, 255), Size(6, -1), 0);
    EXPECT_EQ(label->getShadowSprite(), shadow) << "the same colour only moves it";
    EXPECT_EQ(shadow->getPosition(), Vec2(6, -1));
    Recorder::clearCalls();
    // A different colour, (0, 0, 0, 160), needs its own texture. Exactly one glTexImage2D shows a
    // single new render for the shadow.
    label->enableShadow(Color4B(0, 0, 0, 160), Size(6, -1), 0);
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_NE(label->getShadowSprite()->getTexture(), text->getTexture());
    EXPECT_EQ(Recorder::count("glTexImage2D"), 1u);

    // Colour, opacity, camera mask and order reach both sprites afterwards too.
    label->setColor(Color3B(10, 20, 30));
    // Changes made after both sprites exist are forwarded too. The loop checks the text and shadow
    // sprites alike.
    label->setOpacity(200);
    label->setCameraMask(2);
    label->setGlobalZOrder(-1.0f);
    for (Sprite* s : {label->getTextSprite(), label->getShadowSprite()}) {
        EXPECT_EQ(s->getDisplayedColor(), Color3B(10, 20, 30));
        EXPECT_EQ(s->getDisplayedOpacity(), 200);
        EXPECT_EQ(s->getCameraMask(), 2);
        EXPECT_EQ(s->getGlobalZOrder(), -1.0f);
    }

    // The sprites are drawn, shadow first; the label queues nothing of its own.
    const std::vector<RenderCommand*> queued = visit(label, Node::FLAGS_TRANSFORM_DIRTY);
    // Only the two sprites queue commands, each a triangles command, and the label adds none of
    // its own.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->getType(), RenderCommand::Type::TRIANGLES);
    EXPECT_EQ(queued[1]->getType(), RenderCommand::Type::TRIANGLES);

    label->disableEffect(LabelEffect::SHADOW);
    // Disabling the shadow removes the shadow sprite, leaving null rather than a hidden sprite.
    EXPECT_EQ(label->getShadowSprite(), nullptr);
}

TEST_F(LabelEffectsCalls, BoldSystemFontTextIsCopiedInItsOwnColour) {
    RefPtr<Label> label(Label::createWithSystemFont("Bold", "sans-serif", 32));
    label->setTextColor(Color4B(255, 40, 40, 255));
    label->getContentSize();
    // Bold on a system font makes a shadow sprite that shares the text texture, so the copy
    // carries the red text colour, offset by 0.9 to the right.
    label->enableBold();
    ASSERT_NE(label->getShadowSprite(), nullptr);
    EXPECT_EQ(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
    EXPECT_EQ(label->getShadowSprite()->getPosition(), Vec2(0.9f, 0.0f));
}

TEST_F(LabelEffectsCalls, SystemFontDefinitionInAndOut) {
    const SystemFontDefinition fresh;
    // Defaults of a new definition: white fill, opaque, centre and top alignment, no shadow or
    // stroke, wrapping on.
    EXPECT_EQ(fresh.fontName, "");
    EXPECT_EQ(fresh.fontSize, 0);
    EXPECT_EQ(fresh.alignment, TextHAlignment::CENTER);
    EXPECT_EQ(fresh.vertAlignment, TextVAlignment::TOP);
    EXPECT_EQ(fresh.dimensions, Size::ZERO);
    EXPECT_EQ(fresh.fontFillColor, Color3B(255, 255, 255));
    EXPECT_EQ(fresh.fontAlpha, 255);
    EXPECT_FALSE(fresh.shadowEnabled);
    EXPECT_EQ(fresh.shadowBlur, 0.0f);
    EXPECT_EQ(fresh.shadowOpacity, 0.0f);
    EXPECT_FALSE(fresh.strokeEnabled);
    EXPECT_EQ(fresh.strokeColor, Color3B(0, 0, 0));
    EXPECT_EQ(fresh.strokeAlpha, 255);
    EXPECT_EQ(fresh.strokeSize, 0.0f);
    EXPECT_TRUE(fresh.enableWrap);
    EXPECT_EQ(fresh.overflow, 0);

    SystemFontDefinition asked;
    asked.fontName = "sans-serif";
    asked.fontSize = 28;
    asked.alignment = TextHAlignment::RIGHT;
    asked.vertAlignment = TextVAlignment::BOTTOM;
    asked.dimensions = Size(300, 80);
    asked.fontFillColor = Color3B(10, 200, 30);
    asked.fontAlpha = 220;
    asked.strokeEnabled = true;
    asked.strokeColor = Color3B(0, 0, 128);
    asked.strokeAlpha = 255;
    asked.strokeSize = 2.7f;
    asked.shadowEnabled = true;
    asked.shadowOffset = Size(2, -3);
    asked.shadowOpacity = 0.5f;
    asked.shadowBlur = 4.0f;
    // The label is created with Helvetica at 12. The definition below replaces both name and size,
    // as getSystemFontName and getSystemFontSize show.
    RefPtr<Label> label(Label::createWithSystemFont("Definition", "Helvetica", 12));
    label->setSystemFontDefinition(asked);
    EXPECT_EQ(label->getSystemFontName(), "sans-serif");
    EXPECT_EQ(label->getSystemFontSize(), 28.0f);
    // Fill colour and fill alpha together form the text colour, (10, 200, 30, 220).
    EXPECT_EQ(label->getTextColor(), Color4B(10, 200, 30, 220));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size(2, -3));
    // Shadow opacity 0.5 becomes an alpha of 127 out of 255, that is 0.5 * 255 = 127.5 cut down.
    // At two decimals it reads 0.50.
    EXPECT_EQ(colour(label->getShadowColor()), colour(0, 0, 0, 127 / 255.0));

    const SystemFontDefinition made = label->makeSystemFontDefinition();
    EXPECT_EQ(made.fontName, "sans-serif");
    EXPECT_EQ(made.fontSize, 28);
    EXPECT_EQ(made.alignment, TextHAlignment::RIGHT);
    EXPECT_EQ(made.vertAlignment, TextVAlignment::BOTTOM);
    EXPECT_EQ(made.dimensions, Size(300, 80));
    EXPECT_EQ(made.fontFillColor, Color3B(10, 200, 30));
    EXPECT_EQ(made.fontAlpha, 220);
    EXPECT_FALSE(made.shadowEnabled) << "the shadow is a sprite of its own";
    EXPECT_TRUE(made.strokeEnabled);
    EXPECT_EQ(made.strokeSize, 2.0f) << "the stroke size is taken whole";
    EXPECT_EQ(made.strokeColor, Color3B(0, 0, 128));
    EXPECT_EQ(made.strokeAlpha, 255);
    EXPECT_TRUE(made.enableWrap);
    EXPECT_EQ(made.overflow, 0);

    label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    // Set dimensions fix the content size at 300 by 80, whatever the text measures.
    EXPECT_EQ(label->getContentSize(), Size(300, 80));
    ASSERT_NE(label->getShadowSprite(), nullptr);
    // The shadow is black, not the text colour, so it gets its own texture.
    EXPECT_NE(label->getShadowSprite()->getTexture(), label->getTextSprite()->getTexture());
}

TEST_F(LabelEffectsCalls, ANewTextColourRendersASystemFontAgainAndNothingElse) {
    RefPtr<ProbeLabel> trueType = ProbeLabel::make("Atlas");
    trueType->getContentSize();
    trueType->setTextColor(Color4B(1, 2, 3, 4));
    // A TrueType text colour is only a uniform, so changing it does not mark the content dirty.
    EXPECT_FALSE(trueType->contentDirty());
    EXPECT_EQ(trueType->getTextColor(), Color4B(1, 2, 3, 4));

    RefPtr<Label> system(Label::createWithSystemFont("System", "sans-serif", 20));
    system->getContentSize();
    Sprite* sprite = system->getTextSprite();
    // White is already the text colour, so this changes nothing and the text sprite is not
    // replaced.
    system->setTextColor(Color4B(255, 255, 255, 255));
    system->getContentSize();
    EXPECT_EQ(system->getTextSprite(), sprite) << "the same colour renders nothing";
    Recorder::clearCalls();
    // A real change renders the system-font text again, with one texture upload, and the
    // definition now carries the new fill.
    system->setTextColor(Color4B(255, 0, 0, 255));
    system->getContentSize();
    EXPECT_EQ(Recorder::count("glTexImage2D"), 1u);
    EXPECT_EQ(system->makeSystemFontDefinition().fontFillColor, Color3B(255, 0, 0));
}

TEST_F(LabelEffectsCalls, ColourAndOpacityReachTheQuadsAndHandedOutLetters) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("AB");
    // The letter is handed out before any colour change, to show that later label changes still
    // reach it.
    LabelLetter* letter = label->getLetter(1);
    ASSERT_NE(letter, nullptr);
    label->setColor(Color3B(200, 100, 50));
    label->setOpacity(128);
    EXPECT_EQ(letter->getDisplayedColor(), Color3B(200, 100, 50));
    EXPECT_EQ(letter->getDisplayedOpacity(), 128);
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    // Colour and opacity are written into the quads unpremultiplied: (200, 100, 50) with alpha
    // 128.
    EXPECT_EQ(atlas->getQuads()[0].bottomRight.color, Color4B(200, 100, 50, 128));
    EXPECT_TRUE(atlas->isDirty()) << "the new colours must be sent";

    // A letter recoloured on its own after a frame has its quad sent again with the next.
    runCustom(visit(label));
    // Running the frame sends the quads and clears the atlas dirty flag, so the next check
    // isolates the letter's own change.
    ASSERT_FALSE(atlas->isDirty());
    letter->setColor(Color3B(0, 255, 0));
    // The letter's new colour keeps the label's opacity of 128 and marks the atlas for sending
    // again.
    EXPECT_EQ(atlas->getQuads()[1].topLeft.color, Color4B(0, 255, 0, 128));
    EXPECT_TRUE(atlas->isDirty());
    // Restores the letter to white so that quad 1 carries no green into the checks that follow.
    letter->setColor(Color3B(255, 255, 255));

    EXPECT_FALSE(label->isColorPremultipliedByOpacity());
    label->setColorPremultipliedByOpacity(true);
    EXPECT_TRUE(label->isColorPremultipliedByOpacity());
    // Premultiplied by 128/255: 200 * 128 / 255 = 100.4 becomes 100, 100 gives 50.2 becomes 50, 50
    // gives 25.1 becomes 25, and alpha stays 128.
    EXPECT_EQ(atlas->getQuads()[0].topLeft.color, Color4B(100, 50, 25, 128));
}

TEST_F(LabelEffectsCalls, UnderlineAndStrikethroughFollowTheLines) {
    RefPtr<ProbeLabel> label = ProbeLabel::make("ONE\nTWO LINES");
    label->enableUnderline();
    label->getContentSize();
    DrawNode* lines = label->getUnderlineNode();
    ASSERT_NE(lines, nullptr);
    // Two text lines give two segments, so four vertices.
    ASSERT_EQ(lines->getLineCount(), 4);
    const float h = label->getTextHeight() / 2.0f;
    // h is half the text height, so with two lines it is one line's height, and the stroke is a
    // sixth of that.
    EXPECT_FLOAT_EQ(lines->getLineWidth(), h / 6.0f);
    const V2F_C4B_T2F* v = lines->getLineVertices();
    // Line 0 over line 1, each from its offset across its width.
    EXPECT_FLOAT_EQ(v[0].vertices.y, h);
    EXPECT_FLOAT_EQ(v[2].vertices.y, 0.0f);
    EXPECT_FLOAT_EQ(v[1].vertices.x - v[0].vertices.x, label->getLinesWidth()[0]);
    EXPECT_FLOAT_EQ(v[3].vertices.x - v[2].vertices.x, label->getLinesWidth()[1]);
    EXPECT_EQ(v[0].colors, Color4B(255, 255, 255, 255));

    label->enableStrikethrough();
    label->getContentSize();
    v = label->getUnderlineNode()->getLineVertices();
    // Strikethrough moves both segments up by half a line, h / 2, from 0 and h to 0.5h and 1.5h.
    EXPECT_FLOAT_EQ(v[0].vertices.y, h * 1.5f);
    EXPECT_FLOAT_EQ(v[2].vertices.y, h * 0.5f);

    // A system-font text gets one line along its sprite.
    RefPtr<Label> system(Label::createWithSystemFont("Under", "sans-serif", 30));
    // A system font is one sprite, so there is one segment at y = 0 across its full width, with a
    // stroke one sixth of the sprite's height.
    system->enableUnderline();
    const Size size = system->getContentSize();
    ASSERT_EQ(system->getUnderlineNode()->getLineCount(), 2);
    v = system->getUnderlineNode()->getLineVertices();
    EXPECT_FLOAT_EQ(v[0].vertices.y, 0.0f);
    EXPECT_FLOAT_EQ(v[1].vertices.x, size.width);
    EXPECT_FLOAT_EQ(system->getUnderlineNode()->getLineWidth(), size.height / 6.0f);
}

TEST_F(LabelEffectsCalls, AnUnderlineIsUnderTheTextInATallerBoxAndInTheColourTheTextIsSeenIn) {
    RefPtr<Label> label(
        Label::createWithFontFile("Top", kRusso, 40, Size(300, 200), TextHAlignment::LEFT, TextVAlignment::TOP));
    ASSERT_TRUE(label);
    label->enableUnderline();
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setColor(Color3B(255, 255, 0));
    label->setOpacity(102);
    label->getContentSize();
    // With top alignment in a 200-high box, the text fills the top of it, so the underline belongs
    // at 200 minus the text height, not at the bottom of the box.
    const float bottomOfText = 200.0f - label->getTextHeight();
    const V2F_C4B_T2F* v = label->getUnderlineNode()->getLineVertices();
    // Red text under a yellow node keeps (255, 0, 0). An opacity of 102 premultiplies this to 255
    // * 102 / 255 = 102, giving (102, 0, 0, 102).
    EXPECT_FLOAT_EQ(v[0].vertices.y, bottomOfText);
    // Red text under a yellow node, at 40 %: premultiplied red.
    EXPECT_EQ(v[0].colors, Color4B(102, 0, 0, 102));
    // Fading the label later fades its line with it.
    label->setOpacity(51);
    // After the later setOpacity(51), the next layout rewrites the line's vertices. The same
    // premultiplication gives (51, 0, 0, 51).
    label->getContentSize();
    EXPECT_EQ(label->getUnderlineNode()->getLineVertices()[0].colors, Color4B(51, 0, 0, 51));
}

}  // namespace
}  // namespace dk
