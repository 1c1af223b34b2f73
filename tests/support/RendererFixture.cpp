/*
 * Gives each renderer test a director bound to the offscreen GL view, and helpers to build one
 * textured quad command and to render a scene through one camera. SetUp must run before any
 * helper, because renderer() and renderThroughCamera use the director it stores. TearDown deletes
 * the textures, ends the director and clears the autorelease pool before the base fixture tears
 * down.
 */
#include "tests/support/RendererFixture.h"

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"

namespace dk::test {

void ensureRendererPrograms() {
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    // A failed ASSERT_NE returns only from this helper. SetUp calls it last, so nothing after it
    // relies on the programs.
    for (const char* key : {"ShaderPositionTextureColor_noMVP", "ShaderCameraClear"})
        ASSERT_NE(cache->getGLProgram(key), nullptr) << key;
}

// Vertices go topLeft, bottomLeft, topRight, bottomRight, and the indices 0,1,2 and 3,2,1 make two
// triangles. For example, origin (10,20) with size 30x40 spans x from 10 to 40 and y from 20 to
// 60. Every vertex samples the texture centre, so a 1x1 white texture leaves the colour alone.
void QuadGeometry::set(const Rect& rect, const Color4B& colour, float z) {
    const float l = rect.origin.x, b = rect.origin.y;
    const float r = l + rect.size.width, t = b + rect.size.height;
    quad.topLeft.position = Vec3(l, t, z);
    quad.bottomLeft.position = Vec3(l, b, z);
    quad.topRight.position = Vec3(r, t, z);
    quad.bottomRight.position = Vec3(r, b, z);
    for (V3F_C4B_T2F* v : {&quad.topLeft, &quad.bottomLeft, &quad.topRight, &quad.bottomRight}) {
        v->color = colour;
        v->texCoord = Tex2F{0.5f, 0.5f};
    }
}

void QuadDraw::init(float globalOrder, GLuint texture, GLProgramState* state, const Rect& rect, const Color4B& colour,
                    const Mat4& mv, std::uint32_t flags, BlendFunc blend) {
    // Geometry is filled before the command because triangles() hands the command pointers into
    // it, so the QuadDraw must outlive that command's rendering.
    geometry.set(rect, colour);
    command.init(globalOrder, texture, state, blend, geometry.triangles(), mv, flags);
}

void RendererTest::SetUp() {
    GLTest::SetUp();
    // Stops if the base setup failed fatally, so gl() is never used without a context.
    if (HasFatalFailure()) return;
    _app = std::make_unique<TestAppDelegate>();
    _director = Director::getInstance();
    ASSERT_NE(_director, nullptr);
    _view = retained(FixtureGLView::create(gl()));
    _director->setGLView(_view);
    // A fresh context: nothing the cache remembers from an earlier one holds.
    GLStateCache::invalidate();
    Camera::setDefaultViewport(experimental::Viewport(0, 0, float(gl().width()), float(gl().height())));
    ensureRendererPrograms();
}

void RendererTest::TearDown() {
    if (!_textures.empty()) glDeleteTextures(GLsizei(_textures.size()), _textures.data());
    _textures.clear();
    Camera::setVisitingCamera(nullptr);
    if (_director) {
        _director->end();
        _director->mainLoop();
        _director = nullptr;
    }
    _view = nullptr;
    AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    _app.reset();
    GLTest::TearDown();
}

GLuint RendererTest::makeWhiteTexture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    GLStateCache::bindTexture2D(name);
    const GLubyte white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    _textures.push_back(name);
    return name;
}

GLProgramState* RendererTest::textureState() const {
    return GLProgramState::getOrCreateForProgramName("ShaderPositionTextureColor_noMVP");
}

void RendererTest::renderThroughCamera(Node* scene, Camera* camera) {
    // Clears the renderer, the frame buffers and the draw stats first, so the stats after render
    // count only this frame.
    renderer()->clear();
    experimental::FrameBuffer::clearAllFBOs();
    renderer()->clearDrawStats();
    Camera::setVisitingCamera(camera);
    // Pushes the projection and loads the camera's view-projection before the visit, then pops it
    // afterwards, which leaves the director's stack as it was. The visiting camera goes back to
    // null on the way out.
    _director->pushProjectionMatrix(0);
    _director->loadProjectionMatrix(camera->getViewProjectionMatrix(), 0);
    camera->apply();
    camera->clearBackground();
    scene->visit(renderer(), scene->getNodeToParentTransform(), 0);
    renderer()->render();
    camera->restore();
    _director->popProjectionMatrix(0);
    Camera::setVisitingCamera(nullptr);
}

}  // namespace dk::test
