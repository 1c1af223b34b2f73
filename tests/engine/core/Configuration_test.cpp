/*
 * Unit tests for the Configuration singleton that drive GPU detection through a hand-made
 * GPUSource instead of a live context. FakeGPU answers string, integer and entry-point queries
 * from maps and returns null or zero for anything not listed. fullGPU fills it with one vendor, a
 * few limits and all five OES entry points. Each test starts and ends with destroyInstance, so the
 * registry begins with only its build keys. The tests check the keys gatherGPUInfo writes,
 * whole-name extension matching, and that a feature counts only when it is listed and all its
 * entry points resolve.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Configuration.h"

using dk::Configuration;
using dk::Value;

namespace {

// A GPU described by hand: strings, integers and the entry points it resolves.
struct FakeGPU {
    // Keyed by the GLenum passed to getString; a missing key makes the source return nullptr.
    std::map<GLenum, const char*> strings;
    std::map<GLenum, GLint> integers;
    std::map<std::string, void*> procs;

    // The lambdas capture this, so the returned source is valid only while this FakeGPU lives;
    // fullGPU(...).source() passed straight into gatherGPUInfo keeps the temporary alive to the
    // end of that statement.
    Configuration::GPUSource source() const {
        Configuration::GPUSource s;
        s.getString = [this](GLenum n) -> const char* {
            auto it = strings.find(n);
            return it == strings.end() ? nullptr : it->second;
        };
        s.getInteger = [this](GLenum n) -> GLint {
            auto it = integers.find(n);
            return it == integers.end() ? 0 : it->second;
        };
        s.getProcAddress = [this](const char* name) -> void* {
            auto it = procs.find(name);
            return it == procs.end() ? nullptr : it->second;
        };
        return s;
    }
};

// Distinct non-null addresses standing in for resolved functions; never called.
char gFakeFunctions[5];
// Only indices 0 to 4 are valid; each gives a different address, so a test can tell which entry
// point landed in which GLExtensions field.
void* fakeProc(int i) { return &gFakeFunctions[i]; }

FakeGPU fullGPU(const char* extensions) {
    FakeGPU g;
    g.strings = {
        {GL_VENDOR, "Acme"}, {GL_RENDERER, "Acme GPU"}, {GL_VERSION, "OpenGL ES 2.0"}, {GL_EXTENSIONS, extensions}};
    // These are the limits the tests read back: 4096 becomes getMaxTextureSize and 16 becomes
    // gl.max_texture_units.
    g.integers = {{GL_MAX_TEXTURE_SIZE, 4096}, {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16}, {0x8D57, 4}};
    g.procs = {{"glGenVertexArraysOES", fakeProc(0)},
               {"glBindVertexArrayOES", fakeProc(1)},
               {"glDeleteVertexArraysOES", fakeProc(2)},
               {"glMapBufferOES", fakeProc(3)},
               {"glUnmapBufferOES", fakeProc(4)}};
    return g;
}

// Destroying the singleton before and after each test keeps one test's gathered GPU keys out of
// the next; conf() creates a new one on first use.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
    Configuration* conf() { return Configuration::getInstance(); }
};

// Before any gatherGPUInfo call only the four build keys exist, and every GPU key reads as NONE.
TEST_F(ConfigurationTest, FreshRegistryHoldsOnlyTheBuildKeys) {
    Configuration* c = conf();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, Configuration::getInstance());

    EXPECT_EQ(c->getValue("dk.engine.version").asString(), "dk-engine-1.0");
    EXPECT_EQ(c->getValue("dk.engine.build_type").asString(), "RELEASE");
    EXPECT_EQ(c->getValue("dk.engine.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(c->getValue("dk.engine.compiled_with_profiler").asBool());
    EXPECT_TRUE(c->getValue("dk.engine.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(c->getValue("gl.renderer").getType(), Value::Type::NONE);

    // The description of a map of four scalar entries: one tab-indented line each.
    const std::string info = c->getInfo();
    // rfind at position 0 tests that the description starts with a newline and an opening brace.
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - 2), "}\n");
    std::size_t entries = 0;
    // Each entry sits on its own line starting with a tab, so counting newline-tab pairs counts
    // the entries.
    for (std::size_t p = info.find("\n\t"); p != std::string::npos; p = info.find("\n\t", p + 1)) ++entries;
    EXPECT_EQ(entries, 4u) << info;
    EXPECT_NE(info.find("\tdk.engine.build_type: RELEASE\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\tdk.engine.compiled_with_profiler: false\n"), std::string::npos) << info;

    // Without detection, every limit and feature reads as zero or false.
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_FALSE(c->supportsNPOT());
    EXPECT_FALSE(c->supportsPVRTC());
    EXPECT_FALSE(c->supportsATITC());
    EXPECT_FALSE(c->supportsBGRA8888());
    EXPECT_FALSE(c->supportsShareableVAO());
    // Nothing was detected yet, so mapping buffers is not offered either.
    EXPECT_FALSE(c->supportsMapBuffer());
    EXPECT_EQ(c->getGLExtensions().bindVertexArrayOES, nullptr);
    // The light limits still read 1 with no GPU keys present.
    EXPECT_EQ(c->getMaxDirectionalLights(), 1);
    EXPECT_EQ(c->getMaxPointLights(), 1);
    EXPECT_EQ(c->getMaxSpotLights(), 1);
}

TEST_F(ConfigurationTest, GetValueReturnsACopyOfTheDefault) {
    // The result outlives the temporary default it came from.
    const Value v = conf()->getValue("dk.engine.fps", Value(60));
    EXPECT_EQ(v.asInt(), 60);
    const Value s = conf()->getValue("dk.engine.gl.projection", Value(std::string("3d")));
    EXPECT_EQ(s.asString(), "3d");
    // Without a default, a missing key yields a Value of type NONE.
    EXPECT_EQ(conf()->getValue("no.such.key").getType(), Value::Type::NONE);
    // A stored key wins over the default.
    EXPECT_EQ(conf()->getValue("dk.engine.build_type", Value("DEBUG")).asString(), "RELEASE");
}

TEST_F(ConfigurationTest, DestroyInstanceStartsAFreshRegistry) {
    conf()->gatherGPUInfo(fullGPU("GL_OES_vertex_array_object").source());
    ASSERT_EQ(conf()->getMaxTextureSize(), 4096);
    // Destroying the instance drops the gathered 4096; the next getInstance starts without any GPU
    // keys.
    Configuration::destroyInstance();
    EXPECT_EQ(conf()->getMaxTextureSize(), 0);
    EXPECT_EQ(conf()->getValue("gl.max_texture_size").getType(), Value::Type::NONE);
}

TEST_F(ConfigurationTest, GatherWritesTheGPUDescription) {
    // gl.supports_OES_depth24 is listed here but packed depth stencil is not, so the two flags are
    // expected to differ.
    conf()->gatherGPUInfo(fullGPU("GL_OES_vertex_array_object GL_OES_mapbuffer GL_OES_depth24").source());
    Configuration* c = conf();
    EXPECT_EQ(c->getValue("gl.vendor").asString(), "Acme");
    EXPECT_EQ(c->getValue("gl.renderer").asString(), "Acme GPU");
    EXPECT_EQ(c->getValue("gl.version").asString(), "OpenGL ES 2.0");
    EXPECT_EQ(c->getValue("gl.max_texture_size").asInt(), 4096);
    EXPECT_EQ(c->getValue("gl.max_texture_units").asInt(), 16);
    EXPECT_EQ(c->getValue("gl.max_samples_allowed").asInt(), 4);
    EXPECT_EQ(c->getMaxTextureSize(), 4096);
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_TRUE(c->getValue("gl.supports_NPOT").asBool());
    EXPECT_TRUE(c->getValue("gl.supports_OES_depth24").asBool());
    EXPECT_FALSE(c->getValue("gl.supports_OES_packed_depth_stencil").asBool());
    EXPECT_TRUE(c->supportsShareableVAO());
    EXPECT_TRUE(c->supportsMapBuffer());
    // The stored pointers equal fake addresses 1 and 4, which shows each field got the entry point
    // resolved under its own name.
    EXPECT_EQ(reinterpret_cast<void*>(c->getGLExtensions().bindVertexArrayOES), fakeProc(1));
    EXPECT_EQ(reinterpret_cast<void*>(c->getGLExtensions().unmapBufferOES), fakeProc(4));
    // The four build keys and seventeen GPU keys.
    const std::string info = c->getInfo();
    std::size_t entries = 0;
    for (std::size_t p = info.find("\n\t"); p != std::string::npos; p = info.find("\n\t", p + 1)) ++entries;
    EXPECT_EQ(entries, 4u + 17u);
}

// Each extension flag against lists where the name is whole, only a prefix of a longer name, only a
// suffix, or absent.
struct ExtensionCase {
    const char* list;
    const char* key;
    bool expected;
};

// Deriving from ConfigurationTest means each parameter case also starts with a fresh singleton.
class ExtensionMatching : public ConfigurationTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionMatching, WholeNamesOnly) {
    const ExtensionCase& c = GetParam();
    conf()->gatherGPUInfo(fullGPU(c.list).source());
    EXPECT_EQ(conf()->getValue(c.key).asBool(), c.expected) << "list \"" << c.list << "\", key " << c.key;
}

// The cases cover the name alone, the name in the middle of a list, the name only as a prefix of a
// longer name, and that prefix form next to the whole name. XGL_ and pvrtc2 show that extra
// leading or trailing characters fail, while a trailing space still matches. The EXT form of
// BGRA8888 leaves its flag off, and an empty list sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, ExtensionMatching,
    ::testing::Values(ExtensionCase{"GL_OES_vertex_array_object", "gl.supports_vertex_array_object", true},
                      ExtensionCase{"GL_A GL_OES_vertex_array_object GL_B", "gl.supports_vertex_array_object", true},
                      ExtensionCase{"GL_OES_vertex_array_object_extra", "gl.supports_vertex_array_object", false},
                      ExtensionCase{"GL_OES_vertex_array_object_extra GL_OES_vertex_array_object",
                                    "gl.supports_vertex_array_object", true},
                      ExtensionCase{"XGL_OES_mapbuffer", "gl.supports_OES_map_buffer", false},
                      ExtensionCase{"GL_OES_mapbuffer ", "gl.supports_OES_map_buffer", true},
                      ExtensionCase{"GL_OES_depth24_more", "gl.supports_OES_depth24", false},
                      ExtensionCase{"GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888", true},
                      ExtensionCase{"GL_EXT_texture_format_BGRA8888", "gl.supports_BGRA8888", false},
                      ExtensionCase{"GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC", true},
                      ExtensionCase{"GL_IMG_texture_compression_pvrtc2", "gl.supports_PVRTC", false},
                      ExtensionCase{"GL_AMD_compressed_ATC_texture", "gl.supports_ATITC", true},
                      ExtensionCase{"GL_EXT_discard_framebuffer", "gl.supports_discard_framebuffer", true},
                      ExtensionCase{"GL_OES_packed_depth_stencil", "gl.supports_OES_packed_depth_stencil", true},
                      ExtensionCase{"", "gl.supports_OES_packed_depth_stencil", false}));

// The gl.supports_ETC1 and gl.supports_S3TC keys record what the list names, while supportsETC and
// supportsS3TC answer false regardless.
TEST_F(ConfigurationTest, CompressedFormatsStayOffEvenWhenListed) {
    conf()->gatherGPUInfo(fullGPU("GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc").source());
    EXPECT_TRUE(conf()->getValue("gl.supports_ETC1").asBool());
    EXPECT_TRUE(conf()->getValue("gl.supports_S3TC").asBool());
    EXPECT_FALSE(conf()->supportsETC());
    EXPECT_FALSE(conf()->supportsS3TC());
}

// A listed extension whose entry points do not all resolve is unsupported, and its pointers stay null.
TEST_F(ConfigurationTest, MissingEntryPointMakesTheFeatureUnsupported) {
    // vao and mapBuffer are the support each feature should show once the named entry point is
    // missing.
    struct Case {
        const char* missing;
        bool vao;
        bool mapBuffer;
    };
    // Dropping any one of the three vertex-array entry points turns off only VAO support, and
    // dropping either buffer-mapping one turns off only map-buffer support, so the two features
    // are judged separately.
    const Case cases[] = {{"glGenVertexArraysOES", false, true},
                          {"glBindVertexArrayOES", false, true},
                          {"glDeleteVertexArraysOES", false, true},
                          {"glMapBufferOES", true, false},
                          {"glUnmapBufferOES", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // A new FakeGPU each round, so only the one named entry point is absent.
        FakeGPU g = fullGPU("GL_OES_vertex_array_object GL_OES_mapbuffer");
        g.procs.erase(c.missing);
        // Gathering again on the same instance has to replace the previous round's flags and
        // pointers, or an earlier round's results would show through.
        conf()->gatherGPUInfo(g.source());
        const dk::GLExtensions& e = conf()->getGLExtensions();
        EXPECT_EQ(conf()->supportsShareableVAO(), c.vao);
        EXPECT_EQ(conf()->getValue("gl.supports_vertex_array_object").asBool(), c.vao);
        EXPECT_EQ(e.genVertexArraysOES != nullptr, c.vao);
        EXPECT_EQ(e.bindVertexArrayOES != nullptr, c.vao);
        EXPECT_EQ(e.deleteVertexArraysOES != nullptr, c.vao);
        EXPECT_EQ(conf()->supportsMapBuffer(), c.mapBuffer);
        EXPECT_EQ(conf()->getValue("gl.supports_OES_map_buffer").asBool(), c.mapBuffer);
        EXPECT_EQ(e.mapBufferOES != nullptr, c.mapBuffer);
        EXPECT_EQ(e.unmapBufferOES != nullptr, c.mapBuffer);
    }
    // Entry points that resolve without their extension being listed are not used either.
    FakeGPU unlisted = fullGPU("GL_EXT_other");
    conf()->gatherGPUInfo(unlisted.source());
    EXPECT_FALSE(conf()->supportsShareableVAO());
    EXPECT_FALSE(conf()->supportsMapBuffer());
    EXPECT_EQ(conf()->getGLExtensions().mapBufferOES, nullptr);
}

TEST_F(ConfigurationTest, NullAnswersGiveEmptyTextsAndNoFeatures) {
    // First a full description, then a context that answers nothing: every key is overwritten.
    conf()->gatherGPUInfo(fullGPU("GL_OES_vertex_array_object GL_OES_mapbuffer").source());
    // An empty FakeGPU returns null for every string, 0 for every integer and null for every entry
    // point.
    conf()->gatherGPUInfo(FakeGPU{}.source());
    // A null string is stored as an empty STRING value, neither left NONE nor kept from the first
    // gather.
    EXPECT_EQ(conf()->getValue("gl.vendor").getType(), Value::Type::STRING);
    EXPECT_EQ(conf()->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(conf()->getValue("gl.renderer").asString(), "");
    EXPECT_EQ(conf()->getMaxTextureSize(), 0);
    EXPECT_FALSE(conf()->supportsShareableVAO());
    EXPECT_FALSE(conf()->supportsMapBuffer());
    EXPECT_FALSE(conf()->getValue("gl.supports_vertex_array_object").asBool());
    // supportsNPOT reads true after any gather, even one that answers nothing, although it is
    // false before the first gather.
    EXPECT_TRUE(conf()->supportsNPOT());
}

}  // namespace
