#pragma once
// A director on the offscreen context for tests that draw through the renderer: plain white
// textures and textured quads as triangles commands.

#include <GLES2/gl2.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Rect.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/TrianglesCommand.h"
#include "tests/support/FixtureGLView.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TestAppDelegate.h"

namespace dk {
class Camera;
class GLProgramState;
class Node;
}

namespace dk::test {

// Fails the test unless the program cache holds the projection-only textured program and the
// camera-clear program.
void ensureRendererPrograms();

// One quad of a triangles command: four vertices over `rect` (in the command's model space, at z),
// one colour, the six quad indices.
struct QuadGeometry {
    V3F_C4B_T2F_Quad quad;
    GLushort indices[6] = {0, 1, 2, 3, 2, 1};

    void set(const Rect& rect, const Color4B& colour, float z = 0.0f);
    TrianglesCommand::Triangles triangles() { return {&quad.topLeft, indices, 4, 6}; }
};

// A triangles command drawing one quad.
struct QuadDraw {
    QuadGeometry geometry;
    TrianglesCommand command;

    void init(float globalOrder, GLuint texture, GLProgramState* state, const Rect& rect, const Color4B& colour,
              const Mat4& mv = Mat4::IDENTITY, std::uint32_t flags = 0,
              BlendFunc blend = BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
};

class RendererTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Renderer* renderer() const { return _director->getRenderer(); }
    // A 1 x 1 white texture, deleted at tear-down.
    GLuint makeWhiteTexture();
    // The shared state of the projection-only textured program.
    GLProgramState* textureState() const;
    // One frame of `scene` as the director's camera pass runs it: clear, visit through `camera`,
    // render (draw statistics counted from zero).
    void renderThroughCamera(Node* scene, Camera* camera);

    std::unique_ptr<TestAppDelegate> _app;
    Director* _director = nullptr;
    RefPtr<FixtureGLView> _view;
    std::vector<GLuint> _textures;
};

}  // namespace dk::test
