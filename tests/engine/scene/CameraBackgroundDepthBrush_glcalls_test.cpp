// The depth brush's GL calls, against the recorder.
#include "engine/scene/CameraBackgroundDepthBrush.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLStateCache.h"
#include "tests/support/glcalls/GLCallRecorder.h"

namespace dk {
namespace {

using test::GLCallRecorder;

// The calls that touch masks and depth state, in a short form.
std::vector<std::string> stateCalls() {
    // Reduces the recorded calls to short strings and drops every call that touches neither the
    // masks nor depth state. The mask booleans are joined without separators, so "0000" means all
    // four colour channels are off.
    std::vector<std::string> out;
    for (const auto& c : GLCallRecorder::calls()) {
        // The cast through long long prints GLenums and booleans as plain decimals, which is the
        // form the expected list uses.
        const auto arg = [&](std::size_t i) { return std::to_string(static_cast<long long>(c.args.at(i))); };
        if (c.name == "glColorMask")
            out.push_back("colorMask " + arg(0) + arg(1) + arg(2) + arg(3));
        else if (c.name == "glStencilMask")
            out.push_back("stencilMask " + arg(0));
        else if (c.name == "glDepthMask")
            out.push_back("depthMask " + arg(0));
        else if (c.name == "glEnable" && GLenum(c.args[0]) == GL_DEPTH_TEST)
            out.push_back("enable depth");
        else if (c.name == "glDisable" && GLenum(c.args[0]) == GL_DEPTH_TEST)
            out.push_back("disable depth");
        else if (c.name == "glDepthFunc")
            out.push_back("depthFunc " + arg(0));
        else if (c.name == "glDrawElements")
            out.push_back("draw " + arg(1));
    }
    return out;
}

TEST(DepthBrushCalls, DrawsAtDepthWithColourAndStencilOffThenPutsTheStateBack) {
    GLCallRecorder::reset();
    // The GPU info comes from the recorder before the program cache is asked for the shader the
    // brush needs.
    Configuration::getInstance()->gatherGPUInfo(GLCallRecorder::gpuSource(true, true));
    ASSERT_NE(GLProgramCache::getInstance()->getGLProgram("ShaderCameraClear"), nullptr);
    CameraBackgroundDepthBrush* brush = CameraBackgroundBrush::createDepthBrush(1.0f);
    ASSERT_NE(brush, nullptr);
    ASSERT_NE(brush->getGLProgramState(), nullptr);
    EXPECT_EQ(brush->getDepth(), 1.0f);
    const V3F_C4B_T2F_Quad& q = brush->getQuad();
    EXPECT_EQ(q.topLeft.position, Vec3(-1, 1, 0));
    EXPECT_EQ(q.bottomRight.position, Vec3(1, -1, 0));
    EXPECT_EQ(q.bottomLeft.color, Color4B(0, 0, 0, 1));

    // Seeds the value the recorder returns for a GL_DEPTH_FUNC query, so the brush reads GL_LEQUAL
    // and must restore it afterwards.
    GLCallRecorder::integers()[GL_DEPTH_FUNC] = {GL_LEQUAL};
    // Clears the calls made during setup, so only drawBackground's calls are compared.
    GLCallRecorder::clearCalls();
    brush->drawBackground(nullptr);  // the recorder answers "depth test off, GL_LEQUAL, writes off"
    // The brush turns colour and stencil writes off, turns depth writes on and depth test on with
    // GL_ALWAYS, and draws 6 indices, the quad's two triangles. It then undoes each change in
    // reverse order, back to the state the recorder reported.
    const std::vector<std::string> expected = {
        "colorMask 0000",
        "stencilMask 0",
        "depthMask 1",
        "enable depth",
        "depthFunc " + std::to_string(GL_ALWAYS),
        "draw 6",
        "disable depth",
        "depthFunc " + std::to_string(GL_LEQUAL),
        "depthMask 0",
        "stencilMask " + std::to_string(0xFFFFF),
        "colorMask 1111",
    };
    EXPECT_EQ(stateCalls(), expected);

    // Teardown destroys the program cache, drains the autorelease pool so the brush is released,
    // then destroys the configuration.
    GLProgramCache::destroyInstance();
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    Configuration::destroyInstance();
}

}  // namespace
}  // namespace dk
