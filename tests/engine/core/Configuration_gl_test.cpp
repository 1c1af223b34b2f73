#include <gtest/gtest.h>

#include "engine/core/Configuration.h"
#include "tests/support/GLFixture.h"

using dk::Configuration;

namespace {

class ConfigurationGLTest : public dk::test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        Configuration::destroyInstance();
    }
    void TearDown() override {
        Configuration::destroyInstance();
        GLTest::TearDown();
    }
};

TEST_F(ConfigurationGLTest, DescribesMesa) {
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    EXPECT_NE(c->getValue("gl.renderer").asString(), "");
    EXPECT_NE(c->getValue("gl.vendor").asString(), "");
    EXPECT_EQ(c->getValue("gl.version").asString().rfind("OpenGL ES 2.0", 0), 0u);
    EXPECT_GT(c->getValue("gl.max_texture_size").asInt(), 0);
    EXPECT_EQ(c->getMaxTextureSize(), c->getValue("gl.max_texture_size").asInt());
    EXPECT_GT(c->getValue("gl.max_texture_units").asInt(), 0);
    EXPECT_TRUE(c->supportsShareableVAO());
    EXPECT_TRUE(c->supportsMapBuffer());
    EXPECT_TRUE(c->getValue("gl.supports_OES_packed_depth_stencil").asBool());
    EXPECT_FALSE(c->supportsS3TC());
    EXPECT_FALSE(c->supportsETC());
    // Mesa lists the EXT form of BGRA8888, not the IMG one the engine looks for.
    EXPECT_FALSE(c->supportsBGRA8888());
    // Querying a limit ES 2.0 lacks must not leave an error behind for the next caller.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The resolved entry points work on the live context.
    const dk::GLExtensions& e = c->getGLExtensions();
    GLuint vao = 0;
    e.genVertexArraysOES(1, &vao);
    e.bindVertexArrayOES(vao);
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(GLuint(bound), vao);
    e.bindVertexArrayOES(0);
    e.deleteVertexArraysOES(1, &vao);

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
    void* p = e.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(e.unmapBufferOES(GL_ARRAY_BUFFER));
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
