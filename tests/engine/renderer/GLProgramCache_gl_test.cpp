// The built-in programs on a real GLES 2.0 driver: every one compiles and links, the cache's
// reference rules, the light-program reload, the shared states, and what two of them draw.
#include "engine/renderer/GLProgramCache.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "tests/support/GLFixture.h"

namespace dk {
namespace {

using dk::test::RGBA;

// Entry i must equal builtinKey(i); the first test checks this and ties the count, 34, to
// kShaderType_MAX. Indices 20 to 24 are the five lit programs that the config-reload test expects
// to be rebuilt.
const std::vector<std::string> kKeysInTypeOrder = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderUIGrayScale",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
    "Shader3DParticleTexture",
    "Shader3DParticleColor",
    "Shader3DSkybox",
    "Shader3DTerrain",
    "ShaderCameraClear",
    "#ShaderETC1ASPositionTextureColor",
    "#ShaderETC1ASPositionTextureColor_noMVP",
    "#ShaderETC1ASPositionTextureGray",
    "#ShaderETC1ASPositionTextureGray_noMVP",
};

// The error lines of a program's info log. Mesa also warns there that the shared "DK_" block is
// declared under each stage's default precision (high in vertex, medium in fragment stages); those
// warnings come with the fixed precision header and are not errors.
std::string linkErrors(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 or 1 is an empty log, at most the terminating null.
    if (length <= 1) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetProgramInfoLog(program, length, &written, text.data());
    // Trims to what was written, dropping the terminator.
    text.resize(static_cast<std::size_t>(written));
    std::string errors;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Keeps every non-empty line that does not start with "warning:". Each kept line ends with
        // a newline, so an empty result means no errors.
        if (!line.empty() && line.rfind("warning:", 0) != 0) errors += line + "\n";
        // Skips the newline. After the last line, start passes the size and the loop ends.
        start = end + 1;
    }
    return errors;
}

bool linked(GLuint program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

class GLProgramCacheTest : public dk::test::GLTest {
protected:
    // The base SetUp provides the context first. Dropping the caches makes the first cache() call
    // in each test build fresh programs in this context.
    void SetUp() override {
        dk::test::GLTest::SetUp();
        Director::getInstance()->resetMatrixStack();
        Configuration::getInstance()->gatherGPUInfo();
        dropCaches();
    }
    void TearDown() override {
        dropCaches();
        dk::test::GLTest::TearDown();
    }
    // Programs and states of an earlier context mean nothing in this one.
    static void dropCaches() {
        // Program states are dropped before the programs they refer to. The state cache is then
        // invalidated, so no binding remembered from an earlier context is skipped.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        GLStateCache::invalidate();
    }
    // Building happens on the first call after dropCaches, which is when every built-in program
    // compiles and links.
    static GLProgramCache* cache() { return GLProgramCache::getInstance(); }
};

TEST_F(GLProgramCacheTest, AllBuiltinProgramsLinkWithEmptyLogs) {
    // The capture covers the first getInstance, where all built-in programs are built; any compile
    // or link message would be printed there.
    testing::internal::CaptureStdout();
    GLProgramCache* c = cache();
    const std::string logged = testing::internal::GetCapturedStdout();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(logged, "") << "no stage failed to compile or link";

    ASSERT_EQ(kKeysInTypeOrder.size(), std::size_t(GLProgramCache::kShaderType_MAX));
    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type) {
        const std::string& key = kKeysInTypeOrder[std::size_t(type)];
        SCOPED_TRACE(key);
        EXPECT_EQ(GLProgramCache::builtinKey(type), key);
        GLProgram* program = c->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->getProgram(), 0u);
        EXPECT_TRUE(linked(program->getProgram()));
        EXPECT_EQ(linkErrors(program->getProgram()), "");
        // A count of 1 means the cache holds the only reference, the one from creation.
        EXPECT_EQ(program->getReferenceCount(), 1u) << "the cache holds the creation reference";
        EXPECT_EQ(c->getGLProgram(key), program) << "one object per key";
    }
    // 34 is one past the last type, since the assertion above makes 34 the key count; -1 is below
    // the first. Both give null.
    EXPECT_EQ(GLProgramCache::builtinKey(34), nullptr);
    EXPECT_EQ(GLProgramCache::builtinKey(-1), nullptr);
    EXPECT_EQ(c->getGLProgram(""), nullptr);
    EXPECT_EQ(c->getGLProgram("ShaderETC1ASPositionTextureColor"), nullptr) << "the '#' is part of the key";
    EXPECT_EQ(GLProgramCache::getInstance(), c);
}

TEST_F(GLProgramCacheTest, ProgramsReadTheAttributesTheirDrawersFeed) {
    struct Case {
        const char* key;
        std::vector<std::string> attributes;
        std::vector<std::string> uniforms;
    };
    const Case cases[] = {
        {"ShaderPositionTextureColor_noMVP", {"a_position", "a_color", "a_texCoord"}, {}},
        {"ShaderPositionLengthTextureColor", {"a_position", "a_texcoord", "a_color"}, {"u_alpha"}},
        {"ShaderPosition_uColor", {"a_position"}, {"u_color", "u_pointSize"}},
        {"ShaderPositionColorTexAsPointsize", {"a_position", "a_color", "a_texCoord"}, {"u_alpha"}},
        {"ShaderPositionTextureColorAlphaTest_NoMV", {"a_position", "a_color", "a_texCoord"}, {}},
        {"ShaderLabelOutline",
         {"a_position", "a_color", "a_texCoord"},
         {"u_effectColor", "u_textColor", "u_effectType"}},
        // The clear stage passes a texture coordinate nobody reads: the linker drops it.
        {"ShaderCameraClear", {"a_position", "a_color"}, {"depth"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        GLProgram* program = cache()->getGLProgram(c.key);
        ASSERT_NE(program, nullptr);
        // The attribute count must be exact, because the linker drops attributes that no stage
        // reads.
        EXPECT_EQ(program->getVertexAttribs().size(), c.attributes.size());
        for (const auto& name : c.attributes) {
            ASSERT_NE(program->getAttribute(name), nullptr) << name;
        }
        for (const auto& name : c.uniforms) EXPECT_NE(program->getUniform(name), nullptr) << name;
    }
    // Fixed locations for the bound names; "a_texcoord" is not one of them.
    GLProgram* p = cache()->getGLProgram("ShaderPositionTextureColor");
    // Position, colour and texture coordinate get the fixed locations 0, 1 and 2, which drawers
    // address by index.
    EXPECT_EQ(p->getAttribute("a_position")->index, 0u);
    EXPECT_EQ(p->getAttribute("a_color")->index, 1u);
    EXPECT_EQ(p->getAttribute("a_texCoord")->index, 2u);
    EXPECT_EQ(cache()->getGLProgram("ShaderPositionLengthTextureColor")->getAttribute("a_texCoord"), nullptr);
    // The alpha threshold is located by its users, so it is a user uniform.
    EXPECT_GE(cache()->getGLProgram("ShaderPositionTextureColorAlphaTest")->getUniformLocation("DK_alpha_value"), 0);
    // The no-MVP stage reads the projection only.
    EXPECT_TRUE(cache()->getGLProgram("ShaderPositionTextureColor_noMVP")->getFlags().usesP);
    EXPECT_FALSE(cache()->getGLProgram("ShaderPositionTextureColor_noMVP")->getFlags().usesMVP);
    EXPECT_TRUE(cache()->getGLProgram("ShaderPositionTextureColor")->getFlags().usesMVP);
}

TEST_F(GLProgramCacheTest, LitProgramsLinkForEveryLightCount) {
    // The five lit programs: vertex stage, fragment stage, normal mapping.
    struct Lit {
        const char* key;
        const char* const* vertex;
        const char* const* fragment;
        bool bumped;
    };
    // Each entry points at the source pointers, so the shared shader text is prefixed per light
    // count without copying it here.
    const Lit lit[] = {
        {"Shader3DPositionNormal", &shaders::positionNormalTextureVert, &shaders::colorNormalFrag, false},
        {"Shader3DPositionNormalTexture", &shaders::positionNormalTextureVert, &shaders::colorNormalTextureFrag, false},
        {"Shader3DSkinPositionNormalTexture", &shaders::skinPositionNormalTextureVert, &shaders::colorNormalTextureFrag,
         false},
        {"Shader3DPositionBumpedNormalTexture", &shaders::positionNormalTextureVert, &shaders::colorNormalTextureFrag,
         true},
        {"Shader3DSkinPositionBumpedNormalTexture", &shaders::skinPositionNormalTextureVert,
         &shaders::colorNormalTextureFrag, true},
    };
    struct Maxima {
        int directional, point, spot;
    };
    // Three light configurations; the all-zero one shows the light uniforms vanishing entirely.
    for (const Maxima m : {Maxima{1, 1, 1}, Maxima{0, 0, 0}, Maxima{2, 3, 1}}) {
        char defines[255];
        // The format produces the same text as the cache's getLightDefines, which the check after
        // the loop compares for the configured maxima.
        std::snprintf(defines, sizeof defines,
                      "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                      "MAX_SPOT_LIGHT_NUM %d \n",
                      m.directional, m.point, m.spot);
        for (const auto& l : lit) {
            SCOPED_TRACE(std::string(l.key) + " lights " + std::to_string(m.directional) + std::to_string(m.point) +
                         std::to_string(m.spot));
            std::string prefix = defines;
            if (l.bumped) prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
            testing::internal::CaptureStdout();
            // The same prefix goes on both stages, so they agree on the light counts and on normal
            // mapping.
            GLProgram* p = GLProgram::createWithSource((prefix + *l.vertex).c_str(), (prefix + *l.fragment).c_str());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(linked(p->getProgram()));
            EXPECT_EQ(linkErrors(p->getProgram()), "");
            const bool anyLight = m.directional + m.point + m.spot > 0;
            // The ambient uniform survives linking only when some light is compiled in.
            EXPECT_EQ(p->getUniform("u_AmbientLightSourceColor") != nullptr, anyLight);
            if (m.point > 0) {
                EXPECT_NE(p->getUniform("u_PointLightSourceColor"), nullptr);
            }
        }
    }
    // The configured maxima (1, 1, 1 here) in the cache's own text.
    EXPECT_EQ(
        cache()->getLightDefines(),
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n");
}

// Re-adding the stored program changes nothing. A replacement releases the old program once and
// retains the new one once. Null over an existing key releases and leaves an entry reading null.
// Null under a new key stores nothing.
TEST_F(GLProgramCacheTest, AddGLProgramReferenceRules) {
    GLProgramCache* c = cache();
    GLProgram* stored = c->getGLProgram("ShaderPositionColor");
    const auto before = stored->getReferenceCount();
    c->addGLProgram(stored, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), before) << "the stored program again changes nothing";

    // adopt takes the creation reference without adding one, so the count starts at 1 and reaches
    // 2 once the cache retains it.
    auto other = dk::RefPtr<GLProgram>::adopt(new GLProgram());
    // The extra reference offsets the cache's release, so the old program survives with its count
    // back at `before`.
    const auto keepStored = dk::retained(stored);  // keep the old one alive to read its count
    c->addGLProgram(other, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), before) << "released once (after our retain)";
    EXPECT_EQ(other->getReferenceCount(), 2u) << "retained once";
    EXPECT_EQ(c->getGLProgram("ShaderPositionColor"), other);

    // A null program over a stored one leaves an entry that reads null; under a new key nothing.
    c->addGLProgram(nullptr, "ShaderPositionColor");
    // Back to 1, the test's own adopted reference, after the cache let go.
    EXPECT_EQ(other->getReferenceCount(), 1u);
    EXPECT_EQ(c->getGLProgram("ShaderPositionColor"), nullptr);
    c->addGLProgram(nullptr, "app.custom");
    EXPECT_EQ(c->getGLProgram("app.custom"), nullptr);
    c->addGLProgram(other, "app.custom");
    EXPECT_EQ(c->getGLProgram("app.custom"), other);
    EXPECT_EQ(other->getReferenceCount(), 2u);
}

TEST_F(GLProgramCacheTest, ConfigFileLoadedRebuildsOnlyTheLitProgramsInPlace) {
    GLProgramCache* c = cache();
    std::vector<GLProgram*> objects;
    std::vector<GLuint> names;
    for (const auto& key : kKeysInTypeOrder) {
        objects.push_back(c->getGLProgram(key));
        names.push_back(objects.back()->getProgram());
    }
    // The custom event is dispatched only with the dispatcher enabled.
    Director::getInstance()->getEventDispatcher()->setEnabled(true);  // as a running view does
    // A state holding a lit program keeps working across the rebuild.
    GLProgramState* litState = GLProgramState::getOrCreateForProgramName("Shader3DPositionNormal");
    ASSERT_NE(litState, nullptr);

    testing::internal::CaptureStdout();
    Director::getInstance()->getEventDispatcher()->dispatchCustom("config_file_loaded");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    for (int type = 0; type < GLProgramCache::kShaderType_MAX; ++type) {
        const std::string& key = kKeysInTypeOrder[std::size_t(type)];
        SCOPED_TRACE(key);
        GLProgram* program = c->getGLProgram(key);
        EXPECT_EQ(program, objects[std::size_t(type)]) << "same object";
        // Indices 20 to 24 are the lit keys: they keep their objects but get new, linked GL names.
        // Every other program keeps its name.
        if (type >= 20 && type <= 24) {
            EXPECT_NE(program->getProgram(), names[std::size_t(type)]) << "a new GL program";
            EXPECT_NE(program->getProgram(), 0u);
            EXPECT_TRUE(linked(program->getProgram()));
        } else {
            EXPECT_EQ(program->getProgram(), names[std::size_t(type)]) << "untouched";
        }
    }
    // The state still points at the cache's object. Setting a uniform the program lacks and then
    // applying it raises no GL error.
    EXPECT_EQ(litState->getGLProgram(), c->getGLProgram("Shader3DPositionNormal"));
    litState->setUniformFloat("u_missing", 1.0f);
    litState->apply(Mat4::IDENTITY);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Once the cache is gone the event reaches nothing of it.
    dropCaches();
    // After dropCaches the dispatch must still return; the test passes by getting past it.
    Director::getInstance()->getEventDispatcher()->dispatchCustom("config_file_loaded");
}

// With a texture that has an alpha companion, only the three colour keys switch to their ETC1
// variants. The other keys, a texture without a companion, a null texture and no texture all give
// the requested key's own state.
TEST_F(GLProgramCacheTest, AlphaCompanionTexturesSwitchOnlyTheThreeColourKeys) {
    const unsigned char white[4] = {255, 255, 255, 255};
    auto plain = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    auto split = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    auto alpha = dk::RefPtr<Texture2D>::adopt(new Texture2D());
    // Each texture is 1 × 1 RGBA, which is 4 bytes of opaque white.
    ASSERT_TRUE(plain->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(split->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(alpha->initWithData(white, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    split->setAlphaTexture(alpha);

    const auto stateOf = [](const char* key) {
        return GLProgramState::getOrCreateForProgram(GLProgramCache::getInstance()->getGLProgram(key));
    };
    struct Case {
        const char* requested;
        const char* withCompanion;
    };
    const Case cases[] = {
        {"ShaderPositionTextureColor", "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionColor", "ShaderPositionColor"},
        {"ShaderPositionTexture", "ShaderPositionTexture"},
        {"#ShaderETC1ASPositionTextureGray", "#ShaderETC1ASPositionTextureGray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        GLProgramState* own = stateOf(c.requested);
        ASSERT_NE(own, nullptr);
        // The companion state must be the very object the cache hands out for the ETC1 key, not a
        // copy.
        EXPECT_EQ(GLProgramState::getOrCreateForProgramName(c.requested, split), stateOf(c.withCompanion));
        EXPECT_EQ(GLProgramState::getOrCreateForProgramName(c.requested, plain), own);
        EXPECT_EQ(GLProgramState::getOrCreateForProgramName(c.requested, nullptr), own);
        EXPECT_EQ(GLProgramState::getOrCreateForProgramName(c.requested), own);
    }
    EXPECT_EQ(GLProgramState::getOrCreateForProgramName("NoSuchProgram"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateForProgramName("NoSuchProgram", split), nullptr);
}

// ---- drawing ----

struct Quad {
    V3F_C4B_T2F v[4];  // bottom-left, bottom-right, top-left, top-right (a triangle strip)
};

// The texture coordinates are (i%2, i/2): (0,0), (1,0), (0,1), (1,1), the same corner order as the
// positions.
Quad quad(float x, float y, float size, Color4B color) {
    Quad q;
    const float xs[4] = {x, x + size, x, x + size};
    const float ys[4] = {y, y, y + size, y + size};
    for (int i = 0; i < 4; ++i) {
        q.v[i].position = Vec3(xs[i], ys[i], 0);
        q.v[i].color = color;
        q.v[i].texCoord = Tex2F{float(i % 2), float(i / 2)};
    }
    return q;
}

// With no array buffer bound, the attribute pointers are addresses into q.v itself. Colour bytes
// are normalised to 0..1.
void drawQuad(const Quad& q) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLStateCache::enableVertexAttribs(GLProgram::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    const auto* base = reinterpret_cast<const unsigned char*>(q.v);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, position));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(V3F_C4B_T2F, color));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(V3F_C4B_T2F, texCoord));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// A 2x2 texture: red, green (bottom row), blue, orange-grey (top row); nearest filtering.
GLuint makeTexture(const unsigned char (&texels)[16]) {
    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::bindTexture2D(name);
    // Alignment 1 makes GL read the 16 bytes as tightly packed rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

RGBA luma(RGBA c) {
    // Rec. 709 weights, with alpha kept. Pure red gives 0.2126 × 255 ≈ 54.
    const double y = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    const auto v = static_cast<std::uint8_t>(std::lround(y));
    return RGBA{v, v, v, c.a};
}

RGBA times(RGBA a, RGBA b) {
    // A per-channel product over 255, rounded: for example 200 × 128 / 255 ≈ 100.4, which rounds
    // to 100.
    const auto m = [](int x, int y) { return static_cast<std::uint8_t>(std::lround(x * y / 255.0)); };
    return RGBA{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

TEST_F(GLProgramCacheTest, TexturedQuadsDrawColourGreyAndSplitAlpha) {
    const int w = gl().width();
    const int h = gl().height();
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // ONE, ZERO makes each draw overwrite the pixel, so the expected colours do not depend on the
    // background.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);

    Mat4 projection;
    // The orthographic projection maps window pixels to clip space, so quad coordinates are pixel
    // positions.
    Mat4::createOrthographicOffCenter(0, float(w), 0, float(h), -1, 1, &projection);
    Director::getInstance()->loadProjectionMatrix(projection, 0);

    const RGBA texels[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {200, 150, 100, 255}};
    unsigned char bytes[16];
    for (int i = 0; i < 4; ++i) {
        bytes[i * 4 + 0] = texels[i].r;
        bytes[i * 4 + 1] = texels[i].g;
        bytes[i * 4 + 2] = texels[i].b;
        bytes[i * 4 + 3] = texels[i].a;
    }
    // Every companion texel has red 128; per the check below, the split-alpha programs take it as
    // the alpha.
    const unsigned char halfAlpha[16] = {128, 0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255, 128, 0, 0, 255};
    const GLuint colour = makeTexture(bytes);
    const GLuint alpha = makeTexture(halfAlpha);

    const float size = 200;
    const RGBA white{255, 255, 255, 255};
    const RGBA tint{255, 128, 64, 255};
    struct Draw {
        const char* key;
        float x, y;  // where the quad lands on screen
        bool modelView;  // drawn at the origin and moved there by the model-view matrix
        RGBA color;
        bool splitAlpha;  // colour on unit 0, alpha companion on unit 1
    };
    const Draw draws[] = {
        {"ShaderPositionTextureColor", 50, 50, true, white, false},
        {"ShaderUIGrayScale", 300, 50, false, white, false},
        {"ShaderPositionTextureColor", 50, 300, true, tint, false},
        {"ShaderUIGrayScale", 300, 300, false, tint, false},
        {"#ShaderETC1ASPositionTextureColor_noMVP", 550, 50, false, white, true},
        {"#ShaderETC1ASPositionTextureGray_noMVP", 550, 300, false, white, true},
    };
    for (const auto& d : draws) {
        GLProgramState* state = GLProgramState::getOrCreateForProgramName(d.key);
        ASSERT_NE(state, nullptr) << d.key;
        Mat4 mv = Mat4::IDENTITY;
        Quad q = quad(d.x, d.y, size, Color4B(d.color.r, d.color.g, d.color.b, d.color.a));
        // The quad is drawn at the origin and moved by the model-view matrix, so only the MVP path
        // puts it in place; no-MVP programs use the positions as given.
        if (d.modelView) {
            Mat4::createTranslation(d.x, d.y, 0, &mv);
            q = quad(0, 0, size, Color4B(d.color.r, d.color.g, d.color.b, d.color.a));
        }
        GLStateCache::bindTexture2DN(0, colour);
        // Unit 1 is unbound unless the draw needs the alpha companion.
        GLStateCache::bindTexture2DN(1, d.splitAlpha ? alpha : 0);
        state->apply(mv);
        drawQuad(q);
    }
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Writes the frame out as a PNG for inspection.
    EXPECT_TRUE(writePng("programs.png"));

    // Centre of each texel's quarter of a quad.
    const auto at = [&](float x, float y, int texel) {
        // Texel t fills the quarter at column t%2 and row t/2, sampled at 0.25 or 0.75 of the
        // side. Texel 3 of the quad at (50, 50) is read at (200, 200).
        const int col = texel % 2;
        const int row = texel / 2;
        return pixel(int(x + size * (0.25f + 0.5f * col)), int(y + size * (0.25f + 0.5f * row)));
    };
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE("texel " + std::to_string(t));
        const RGBA expected = texels[t];
        EXPECT_PRED3(dk::test::near, at(50, 50, t), expected, 2);
        EXPECT_PRED3(dk::test::near, at(300, 50, t), luma(expected), 2);
        EXPECT_PRED3(dk::test::near, at(50, 300, t), times(expected, tint), 2);
        EXPECT_PRED3(dk::test::near, at(300, 300, t), luma(times(expected, tint)), 2);
        // Split alpha: rgb times the companion's red, which is also the alpha.
        const RGBA premultiplied = times(expected, RGBA{128, 128, 128, 128});
        EXPECT_PRED3(dk::test::near, at(550, 50, t), premultiplied, 2);
        EXPECT_PRED3(dk::test::near, at(550, 300, t), luma(premultiplied), 2);
    }
    // Outside the quads only the clear colour.
    EXPECT_PRED3(dk::test::near, pixel(20, 20), (RGBA{26, 26, 38, 255}), 1);

    GLStateCache::deleteTexture(colour);
    GLStateCache::deleteTexture(alpha);
}
}  // namespace
}  // namespace dk
