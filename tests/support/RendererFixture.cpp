#include "tests/support/RendererFixture.h"

#include "engine/core/AutoreleasePool.h"
#include "engine/core/AutoreleasePoolManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/Camera.h"

namespace dk::test {

namespace {
// Positions already in world space: only the projection applies.
const char* const kTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = DK_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
const char* const kTextureColorFrag = R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(DK_Texture0, v_texCoord);
}
)";
// Clip-space quad at the uniform depth.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
varying vec2 v_texCoord;
varying vec3 v_color;
void main() {
    gl_Position = vec4(a_position.x, a_position.y, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";
const char* const kCameraClearFrag = R"(
varying vec3 v_color;
void main() {
    gl_FragColor = vec4(v_color, 1.0);
}
)";

void ensure(const char* key, const char* vert, const char* frag) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    if (cache->getGLProgram(key)) return;
    GLProgram* program = GLProgram::createWithSource(vert, frag);
    ASSERT_NE(program, nullptr) << key;
    cache->addGLProgram(program, key);
}
}  // namespace

void ensureRendererPrograms() {
    ensure("ShaderPositionTextureColor_noMVP", kTextureColorNoMVPVert, kTextureColorFrag);
    ensure("ShaderCameraClear", kCameraClearVert, kCameraClearFrag);
}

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

void QuadDraw::init(float globalOrder, GLuint texture, GLProgramState* state, const Rect& rect,
                    const Color4B& colour, const Mat4& mv, std::uint32_t flags, BlendFunc blend) {
    geometry.set(rect, colour);
    command.init(globalOrder, texture, state, blend, geometry.triangles(), mv, flags);
}

void RendererTest::SetUp() {
    GLTest::SetUp();
    if (HasFatalFailure()) return;
    _app = std::make_unique<TestAppDelegate>();
    _director = Director::getInstance();
    ASSERT_NE(_director, nullptr);
    _view = FixtureGLView::create(gl());
    _view->retain();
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
    if (_view) _view->release();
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

}  // namespace dk::test
