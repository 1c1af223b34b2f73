/*
 * Runs Camera against the renderer fixture's 1500 × 750 window. It checks the default 3D and 2D
 * setups, that unprojecting a projected point gives the point back, and which cameras a projection
 * change resets. It also checks the cached view matrix, the order in which a scene keeps its
 * cameras, viewport apply and restore, the depth brush clearing only depth, and that no camera is
 * visiting outside a frame. CameraScene and ProbeCamera exist only to reach members the tests
 * cannot get at otherwise.
 */
#include "engine/scene/Camera.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/math/Vec4.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/scene/CameraBackgroundDepthBrush.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"
#include "tests/support/StencilProbe.h"

namespace dk {
namespace {

// A scene whose default camera is made by hand and joins it as its first child.
class CameraScene : public Scene {
public:
    static CameraScene* make() {
        // init runs before the default camera is set and added, so the hand-made camera is the
        // scene's first child.
        auto* scene = new CameraScene();
        scene->init();
        scene->autorelease();
        scene->_defaultCamera = Camera::create();
        scene->addChild(scene->_defaultCamera);
        return scene;
    }
};

// Gives the tests a look at the cached view matrix.
class ProbeCamera : public Camera {
public:
    static ProbeCamera* make() {
        auto* camera = new ProbeCamera();
        camera->initDefault();
        camera->autorelease();
        // Depth is set to 0 explicitly before any test reads the camera.
        camera->setDepth(0);
        return camera;
    }
    // Returns the protected cache by reference, so a test can overwrite it and see whether the
    // camera recomputes it.
    Mat4& cachedView() { return _view; }
};

void expectVec3Near(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

void expectMatNear(const Mat4& a, const Mat4& b, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

class CameraGLTest : public test::RendererTest {};

TEST_F(CameraGLTest, Default3DCameraLooksAtTheWindowCentre) {
    ASSERT_EQ(_director->getProjection(), Director::Projection::_3D);
    ASSERT_EQ(_director->getWinSize(), Size(1500, 750));
    Camera* camera = Camera::create();
    // 648.4523 is the eye distance above the window centre. The far plane, 1023.4523, is that
    // distance plus 375, and the aspect is 1500 / 750 = 2. The render order is 127 × 256 = 32512.
    expectVec3Near(camera->getPosition3D(), Vec3(750, 375, 648.4523f), 1e-3f);
    EXPECT_EQ(camera->getDepth(), 0);
    EXPECT_EQ(camera->getRenderOrder(), 127 * 256);
    EXPECT_EQ(camera->getCameraFlag(), 1);

    Mat4 expected;
    Mat4::createPerspective(60.0f, 2.0f, 10.0f, 1023.4523f, &expected);
    expectMatNear(camera->getProjectionMatrix(), expected, 1e-4f);

    // The target lies straight ahead, down the view's negative z axis.
    Vec3 ahead;
    // w = 1 transforms the point, while the direction below uses w = 0. An unchanged up vector
    // means the view has no roll.
    camera->getViewMatrix().transformVector(750, 375, 0, 1, &ahead);
    expectVec3Near(ahead, Vec3(0, 0, -648.4523f), 1e-3f);
    Vec3 up;
    camera->getViewMatrix().transformVector(0, 100, 0, 0, &up);
    expectVec3Near(up, Vec3(0, 100, 0), 1e-3f);

    const Vec2 centre = camera->projectGL(Vec3(750, 375, 0));
    EXPECT_NEAR(centre.x, 750.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 375.0f, 1e-3f);
    // The z = 0 plane fills the window (to within the rounding of the eye distance's divisor).
    const Vec2 corner = camera->projectGL(Vec3(1500, 750, 0));
    EXPECT_NEAR(corner.x, 1500.0f, 2.0f);
    EXPECT_NEAR(corner.y, 750.0f, 1.0f);

    Mat4 at100;
    Mat4::createTranslation(20, 30, 100, &at100);
    // A translation 100 towards the eye leaves 648.4523 − 100 = 548.4523.
    EXPECT_NEAR(camera->getDepthInView(at100), 548.4523f, 1e-3f);
}

TEST_F(CameraGLTest, UnprojectInvertsProject) {
    Camera* camera = Camera::create();
    const Vec3 points[] = {{300, 200, 0}, {1400, 700, 50}, {-20, 375, -200}};
    for (const Vec3& p : points) {
        const Vec2 window = camera->projectGL(p);
        Vec4 clip;
        camera->getViewProjectionMatrix().transformVector(Vec4(p.x, p.y, p.z, 1), &clip);
        // Maps NDC z from [-1, 1] to the [0, 1] window depth that unprojectGL expects.
        const float depth = (clip.z / clip.w + 1.0f) * 0.5f;
        expectVec3Near(camera->unprojectGL(Vec3(window.x, window.y, depth)), p, 0.05f);
        Vec3 viaSize;
        const Vec3 src(window.x, window.y, depth);
        // The Size overload must agree with unprojectGL for the same window point and depth.
        camera->unproject(Size(1500, 750), &src, &viaSize);
        expectVec3Near(viaSize, p, 0.05f);
    }
}

TEST_F(CameraGLTest, Default2DCameraIsAnOrthographicBoxAtTheOrigin) {
    _director->setProjection(Director::Projection::_2D);
    Camera* camera = Camera::create();
    // The 2D camera sits at the origin with an identity view, so the view-projection equals the
    // orthographic projection and points project onto their own x and y.
    expectVec3Near(camera->getPosition3D(), Vec3(0, 0, 0), 0);
    Mat4 expected;
    Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &expected);
    expectMatNear(camera->getProjectionMatrix(), expected, 0);
    expectMatNear(camera->getViewProjectionMatrix(), expected, 1e-6f);
    const Vec2 p = camera->projectGL(Vec3(123, 456, 7));
    EXPECT_NEAR(p.x, 123.0f, 1e-3f);
    EXPECT_NEAR(p.y, 456.0f, 1e-3f);
}

// Only the scene's default camera follows setProjection; an extra camera keeps the 3D position it
// was created with. CUSTOM changes neither.
TEST_F(CameraGLTest, ProjectionChangeReinitialisesOnlyDefaultCameras) {
    CameraScene* scene = CameraScene::make();
    Camera* extra = Camera::create();
    scene->addChild(extra);
    _director->setProjection(Director::Projection::_2D);
    expectVec3Near(scene->getDefaultCamera()->getPosition3D(), Vec3(0, 0, 0), 0);
    expectVec3Near(extra->getPosition3D(), Vec3(750, 375, 648.4523f), 1e-3f);

    _director->setProjection(Director::Projection::_3D);
    expectVec3Near(scene->getDefaultCamera()->getPosition3D(), Vec3(750, 375, 648.4523f), 1e-3f);

    // A custom projection is left to its owner: nothing changes.
    const Mat4 before = scene->getDefaultCamera()->getProjectionMatrix();
    _director->setProjection(Director::Projection::CUSTOM);
    expectMatNear(scene->getDefaultCamera()->getProjectionMatrix(), before, 0);
}

TEST_F(CameraGLTest, ViewIsRecomputedOnlyWhenTheWorldTransformChanges) {
    ProbeCamera* camera = ProbeCamera::make();
    const Mat4 first = camera->getViewProjectionMatrix();
    const Mat4* address = &camera->getViewMatrix();

    // A value no computation gives: it stays while the transform is unchanged.
    Mat4 marker;
    marker.m[3] = 42.0f;
    camera->cachedView() = marker;
    // The getter must return the same object, unrecomputed, while the world transform stays the
    // same; the view-projection is cached too and still equals first.
    EXPECT_EQ(&camera->getViewMatrix(), address);
    EXPECT_EQ(camera->getViewMatrix().m[3], 42.0f);
    expectMatNear(camera->getViewProjectionMatrix(), first, 0);

    // Moving the camera must invalidate both caches.
    camera->setPosition3D(Vec3(700, 375, 648.4523f));
    EXPECT_NE(camera->getViewMatrix().m[3], 42.0f);
    Vec3 ahead;
    camera->getViewMatrix().transformVector(700, 375, 0, 1, &ahead);
    expectVec3Near(ahead, Vec3(0, 0, -648.4523f), 1e-3f);
    EXPECT_NE(camera->getViewProjectionMatrix().m[12], first.m[12]) << "the view-projection follows";
}

TEST_F(CameraGLTest, CamerasJoinTheirSceneInStableRenderOrder) {
    Scene* scene = Scene::create();
    Camera* a = Camera::create();
    Camera* b = Camera::create();
    Camera* c = Camera::create();
    // Cameras sort by depth, and ties keep the order in which they joined: c at -1 comes first,
    // then a and b. Leaving with nullptr removes a camera, and joining again does not duplicate
    // it.
    c->setDepth(-1);
    for (Camera* cam : {a, b, c}) cam->setScene(scene);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{c, a, b}));
    a->setDepth(1);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{c, b, a})) << "a depth change re-sorts";
    b->setScene(nullptr);
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{c, a}));
    a->setScene(scene);
    EXPECT_EQ(scene->getCameras().size(), 2u) << "joining twice adds nothing";
}

TEST_F(CameraGLTest, EnteringAndLeavingARunningTreeSetsTheScene) {
    Scene* scene = Scene::create();
    Node* holder = Node::create();
    Camera* camera = Camera::create();
    holder->addChild(camera);
    scene->addChild(holder);
    // onEnter registers cameras anywhere in the subtree, including one nested under holder, with
    // the default camera first; onExit empties the list.
    scene->onEnter();
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{scene->getDefaultCamera(), camera}));
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(CameraGLTest, ApplySetsTheDefaultViewportAndRestorePutsItBack) {
    glViewport(1, 2, 300, 400);
    // The float viewport is truncated to 10, 20, 640, 480. restore must bring back the viewport
    // set before apply, not a default one.
    Camera::setDefaultViewport(experimental::Viewport(10.7f, 20.2f, 640.9f, 480.5f));
    Camera* camera = Camera::create();
    camera->apply();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 10);
    EXPECT_EQ(vp[1], 20);
    EXPECT_EQ(vp[2], 640);
    EXPECT_EQ(vp[3], 480);
    camera->restore();
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 1);
    EXPECT_EQ(vp[1], 2);
    EXPECT_EQ(vp[2], 300);
    EXPECT_EQ(vp[3], 400);
}

TEST_F(CameraGLTest, DepthBrushResetsDepthAndLeavesEverythingElse) {
    Camera* camera = Camera::create();
    auto* brush = static_cast<CameraBackgroundDepthBrush*>(camera->getBackgroundBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_EQ(brush->getDepth(), 1.0f);
    ASSERT_NE(brush->getGLProgramState(), nullptr);

    struct State {
        bool depthTest;
        GLenum depthFunc;
        GLboolean depthWrite;
    };
    // Each state has a different depth test, depth function and depth write mask, and the brush
    // must leave each one exactly as it was.
    const State states[] = {
        {false, GL_LESS, GL_FALSE},
        {true, GL_LEQUAL, GL_TRUE},
        {true, GL_GREATER, GL_FALSE},
        {false, GL_NEVER, GL_TRUE},
    };
    test::StencilProbe probe;
    for (const State& s : states) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        // Depth is cleared to 0 and stencil to 3, so the probe can tell afterwards whether the
        // brush reset depth and whether it left stencil alone.
        glClearDepthf(0.0f);
        glClearStencil(3);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ASSERT_FALSE(probe.depthAboveHalfEverywhere(gl())) << "the probe sees the cleared depth";
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (s.depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthFunc(s.depthFunc);
        glDepthMask(s.depthWrite);
        // The state is set with direct gl calls that bypass GLStateCache, so the cache is
        // invalidated before the brush runs.
        GLStateCache::invalidate();

        camera->clearBackground();

        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), s.depthTest);
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(GLenum(func), s.depthFunc);
        GLboolean write = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
        EXPECT_EQ(write, s.depthWrite);
        GLboolean colourMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        EXPECT_TRUE(colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3]);
        const test::Frame frame = readFrame();
        // The clear colour 0.2, 0.4, 0.6 becomes 51, 102, 153, within 1; matching it means the
        // brush wrote no colour.
        EXPECT_TRUE(test::near(frame.at(0, 0), test::RGBA{51, 102, 153, 255}, 1)) << frame.at(0, 0);
        EXPECT_TRUE(test::near(frame.at(750, 375), test::RGBA{51, 102, 153, 255}, 1)) << frame.at(750, 375);
        EXPECT_TRUE(probe.holdsEverywhere(gl(), 3)) << "stencil untouched";

        EXPECT_TRUE(probe.depthAboveHalfEverywhere(gl())) << "the depth was reset from 0 to 1";
    }
}

TEST_F(CameraGLTest, VisitingCameraIsNullOutsideRendering) {
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
    CameraScene* scene = CameraScene::make();
    _director->runWithScene(scene);
    // Two main-loop iterations render frames; afterwards the visiting camera must be back to null.
    _director->mainLoop();
    _director->mainLoop();
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

}  // namespace
}  // namespace dk
