/*
 * Runs the engine frame by frame through one shared director. mainLoop either carries out a purge
 * requested by end() or calls drawScene. drawScene works out the frame's delta time, which may be
 * split into fixed steps, and runs the scheduler once per step between the before- and
 * after-update events. It then swaps in a pending scene, renders the running scene and the stats
 * labels, and presents the frame. Scene changes made with runWithScene and replaceScene only set
 * _nextScene, which takes effect at the next frame. The model-view, projection and texture matrix
 * stacks hold the transforms that setProjection loads and convertToGL inverts, and reset tears the
 * shared caches down in a fixed order.
 */
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "engine/core/AsyncTaskPool.h"
#include "engine/core/Configuration.h"
#include "engine/core/Console.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StatsDigitsImage.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/core/math/Vec3.h"
#include "engine/core/math/Vec4.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Camera.h"
#include "engine/scene/DrawPrimitives.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneEventGraph.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/sprites/AnimationCache.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "engine/text/FontAtlasPool.h"
#include "engine/text/FontFreeType.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/fonts/BMFontConfiguration.h"

namespace dk {

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_RESET = "director_reset";

Director* Director::s_sharedDirector = nullptr;

namespace {

// A function-local static, so it is built on first use. While it is empty, now() reads
// Clock::now().
Director::ClockSource& clockSource() {
    static Director::ClockSource source;
    return source;
}

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf reports the length the text would have had, so the min cuts the copy to the 63
// characters that fit. For example, "GL calls:%6lu" with 42 gives "GL calls:    42".
std::string formatText(const char* format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    return std::string(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
}

// The difference is truncated to whole microseconds and returned in seconds. For example,
// 16,667,400 ns becomes 16,667 µs, which gives 0.016667.
float microsecondsBetween(Director::Clock::time_point from, Director::Clock::time_point to) {
    return float(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count()) / 1000000.0f;
}

}  // namespace

// For example, 59.94 frames per second and 0.0167 seconds per frame give "59.9 / 0.017".
std::string formatFrameRateText(float frameRate, float secondsPerFrame) {
    return formatText("%.1f / %.3f", double(frameRate), double(secondsPerFrame));
}

std::string formatDrawCallsText(unsigned long drawCalls) { return formatText("GL calls:%6lu", drawCalls); }

std::string formatVerticesText(unsigned long vertices) { return formatText("GL verts:%6lu", vertices); }

// An exponential moving average that gives the new sample a weight of 0.1. For example, a filtered
// 0.02 and a dt of 0.01667 give 0.019667, so the call returns about 50.85.
float FrameRateFilter::add(float dt) {
    _filteredDelta = 0.1f * dt + 0.9f * _filteredDelta;
    return 1.0f / _filteredDelta;
}

// Replaces the clock that every later now() reads. Passing an empty source goes back to
// Clock::now().
void Director::setClockSource(ClockSource source) { clockSource() = std::move(source); }

Director::Clock::time_point Director::now() {
    const ClockSource& source = clockSource();
    return source ? source() : Clock::now();
}

// Created lazily. If allocation fails the result is null, and the next call tries again.
Director* Director::getInstance() {
    if (!s_sharedDirector) {
        Director* director = new (std::nothrow) Director();
        if (!director) return nullptr;
        // Visible before init so that everything init creates can reach the director.
        s_sharedDirector = director;
        director->init();
    }
    return s_sharedDirector;
}

Director::Director() = default;

bool Director::init() {
    setDefaultValues();
    // The event dispatcher orders node listeners through the scene graph it is given here.
    EventNodeGraph::set(SceneEventGraph::getInstance());

    _runningScene = nullptr;
    _nextScene = nullptr;
    // Only reserves capacity for the scene stack; it does not limit its depth.
    _scenesStack.reserve(15);
    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _fpsLabel = _drawnBatchesLabel = _drawnVerticesLabel = nullptr;
    _totalFrames = 0;
    // Delta times are measured from this point until the first startAnimation resets it.
    _lastUpdate = now();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;

    // The nothrow allocation may give null, in which case the log is given no console.
    _console = RefPtr<Console>::adopt(new (std::nothrow) Console());
    // The log hands its lines to the console's debug queue from any thread.
    if (_console) setLogConsole(_console);
    _scheduler = RefPtr<Scheduler>::adopt(new (std::nothrow) Scheduler());
    _actionManager = RefPtr<ActionManager>::adopt(new (std::nothrow) ActionManager());
    // The action manager is ticked by the scheduler on every update at system priority, but only
    // when both objects exist.
    if (_scheduler && _actionManager)
        _scheduler->scheduleUpdate(_actionManager.get(), Scheduler::PRIORITY_SYSTEM, false);

    _eventDispatcher = RefPtr<EventDispatcher>::adopt(new (std::nothrow) EventDispatcher());

    // These events are created once and dispatched again every frame. Each one carries the
    // director as user data except the reset event.
    auto makeEvent = [this](const char* name, bool withDirector) {
        auto event = RefPtr<EventCustom>::adopt(new (std::nothrow) EventCustom(name));
        if (event && withDirector) event->setUserData(this);
        return event;
    };
    _eventAfterDraw = makeEvent(EVENT_AFTER_DRAW, true);
    _eventAfterVisit = makeEvent(EVENT_AFTER_VISIT, true);
    _eventBeforeUpdate = makeEvent(EVENT_BEFORE_UPDATE, true);
    _eventAfterUpdate = makeEvent(EVENT_AFTER_UPDATE, true);
    _eventProjectionChanged = makeEvent(EVENT_PROJECTION_CHANGED, true);
    _eventResetDirector = makeEvent(EVENT_RESET, false);

    initTextureCache();
    initMatrixStack();

    _renderer.reset(new (std::nothrow) Renderer());
    RenderState::StateBlock::initialize();
    return true;
}

// With the default of 60, the interval is 1/60 ≈ 0.016667 s. The saved interval starts equal to
// it, so a resume always has a value to restore.
void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();
    if (!conf) return;

    const double fps = conf->getValue("dk.engine.fps", Value(60)).asDouble();
    _oldAnimationInterval = _animationInterval = float(1.0 / fps);

    _displayStats = conf->getValue("dk.engine.display_fps", Value(false)).asBool();

    const std::string projection = conf->getValue("dk.engine.gl.projection", Value("3d")).asString();
    // A string that matches none of the three names leaves _projection as it was.
    if (projection == "3d")
        _projection = Projection::_3D;
    else if (projection == "2d")
        _projection = Projection::_2D;
    else if (projection == "custom")
        _projection = Projection::CUSTOM;

    const std::string pixelFormat =
        conf->getValue("dk.engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    // An unknown format name keeps whatever default pixel format Texture2D already had.
    if (pixelFormat == "rgba8888")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    else if (pixelFormat == "rgba4444")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    else if (pixelFormat == "rgba5551")
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);

    const bool pvrPremultiplied =
        conf->getValue("dk.engine.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool();
    Image::setPVRAlphaPremultiplied(pvrPremultiplied);
}

void Director::setGLDefaultValues() {
    // Blending with GL_ONE and GL_ONE_MINUS_SRC_ALPHA expects colours already multiplied by alpha.
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (_renderer) _renderer->setDepthTest(false);
    // Has no effect until the window size is non-zero.
    setProjection(_projection);
}

Director::~Director() {
    // Its workers post to this director's scheduler: they are joined before anything goes.
    AsyncTaskPool::destroyInstance();
    // Let go in this order, not the members' reverse one: the scene before the scheduler and action
    // manager it uses, the renderer before the console and dispatcher.
    _fpsLabel = _drawnBatchesLabel = _drawnVerticesLabel = nullptr;
    _runningScene = nullptr;
    _scheduler = nullptr;
    _actionManager = nullptr;
    _defaultFBO = nullptr;
    for (RefPtr<EventCustom>* event : {&_eventAfterDraw, &_eventAfterVisit, &_eventBeforeUpdate, &_eventAfterUpdate,
                                       &_eventProjectionChanged, &_eventResetDirector})
        *event = nullptr;
    _renderer.reset();
    _console = nullptr;
    _eventDispatcher = nullptr;
    // Only a director destroyed without its purge still holds these.
    if (_textureCache) destroyTextureCache();
    _openGLView = nullptr;

    // Configuration is destroyed together with the director.
    Configuration::destroyInstance();
    // The pointer is cleared only when it still names this director, so the next getInstance
    // builds a fresh one.
    if (s_sharedDirector == this) s_sharedDirector = nullptr;
}

Camera* Director::getRunningSceneCamera() const { return _runningScene ? _runningScene->getDefaultCamera() : nullptr; }

void Director::setGLView(GLView* view) {
    // Passing the same view again skips gathering GPU info and reapplying the GL defaults.
    if (view == _openGLView) return;

    if (Configuration* conf = Configuration::getInstance()) conf->gatherGPUInfo();

    _openGLView.reset(view);
    // Without a view the size is zero, and setProjection then returns early.
    _winSizeInPoints = view ? view->getDesignResolutionSize() : Size::ZERO;
    // Makes the next showStats rebuild its labels.
    _isStatusLabelUpdated = true;

    if (_openGLView) setGLDefaultValues();

    if (_renderer) _renderer->initGLView();
    if (_eventDispatcher) _eventDispatcher->setEnabled(true);

    // The director holds one reference to the default frame buffer however often a view arrives.
    experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
    if (fbo != _defaultFBO) _defaultFBO.reset(fbo);
}

void Director::mainLoop() {
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();  // destroys this director: nothing may follow
        return;
    }
    // A stopped animation neither draws nor clears the autorelease pool.
    if (_invalid) return;
    drawScene();
    // Objects autoreleased during a frame live until the frame has been drawn.
    if (AutoreleasePoolManager* manager = AutoreleasePoolManager::getInstance())
        if (AutoreleasePool* pool = manager->getCurrentPool()) pool->clear();
}

void Director::calculateDeltaTime() {
    const Clock::time_point t = now();
    // One update per frame unless a stepped clock below changes it.
    _clockSteps = 1;
    // Set by startAnimation and resume. The first frame after either gets a dt of 0 and drops any
    // time still owed, so time spent stopped is never played back.
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
        _clockOwed = 0.0f;
    } else if (_fixedDeltaTime > 0.0f) {
        _deltaTime = _fixedDeltaTime;
        // A stepped clock runs a fixed frame as whole updates: a busy machine's frame, made repeatable.
        if (_clockStep > 0.0f && !_paused) {
            // The fixed delta is rounded to a whole number of steps, with at least one. With a
            // step of 1/60, a fixed delta of 0.05 gives 3 steps and a dt of 0.05. A fixed delta of
            // 0.01 gives lround(0.6) = 1 step, so dt becomes 0.016667.
            _clockSteps = std::max(1, static_cast<int>(std::lround(_fixedDeltaTime / _clockStep)));
            _deltaTime = static_cast<float>(_clockSteps) * _clockStep;
        }
    } else {
        // Real time scaled by _clockScale. A clock that goes backwards gives 0.
        _deltaTime = std::max(0.0f, microsecondsBetween(_lastUpdate, t)) * _clockScale;
        if (_clockStep > 0.0f && !_paused) {
            // Time accumulates until whole steps can be paid out. With a step of 1/60, owed 0.005
            // plus a dt of 0.040 makes 0.045. That pays 2 steps, leaves 0.011667 owed and gives a
            // dt of 0.033333. Less than one step owed gives 0 steps, and no update runs.
            _clockOwed += _deltaTime;
            _clockSteps = std::min(kMaxClockSteps, static_cast<int>(_clockOwed / _clockStep));
            _clockOwed -= static_cast<float>(_clockSteps) * _clockStep;
            // A machine too busy for even the most steps a frame may run slows the game down rather
            // than letting the debt grow.
            if (_clockOwed >= _clockStep) _clockOwed = std::fmod(_clockOwed, _clockStep);
            _deltaTime = static_cast<float>(_clockSteps) * _clockStep;
        }
    }
    _lastUpdate = t;
}

void Director::drawScene() {
    calculateDeltaTime();

    if (_openGLView) _openGLView->pollEvents();

    if (!_paused) {
        // A stepped clock may run several updates in a frame, or none; each has its own events.
        const float dt = _clockSteps > 1 ? _clockStep : _deltaTime;
        for (int i = 0; i < _clockSteps; ++i) {
            if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventBeforeUpdate);
            if (_scheduler) _scheduler->update(dt);
            if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventAfterUpdate);
        }
    }

    // Without a view there is no GL context to clear.
    if (_openGLView) {
        if (_renderer) _renderer->clear();
        experimental::FrameBuffer::clearAllFBOs();
    }

    // Swapped in after the updates and before rendering, so a scene set during an update is drawn
    // in this same frame.
    if (_nextScene) setNextScene();

    // Pushed here and popped after the draw, so nothing rendered in the frame can leave a changed
    // model-view matrix behind.
    pushMatrix(MatrixStackType::ModelView);

    if (_runningScene) {
        if (_renderer) _renderer->clearDrawStats();
        if (_openGLView && _renderer) {
            _openGLView->renderScene([this] { _runningScene->render(_renderer.get(), Mat4::IDENTITY, nullptr); });
        }
        if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }

    // The labels are visited before the renderer draws, so they appear in this frame's output.
    if (_displayStats) showStats();

    if (_renderer) _renderer->render();
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MatrixStackType::ModelView);
    _totalFrames++;

    if (_openGLView) _openGLView->swapBuffers();

    if (_displayStats) {
        // Time from this frame's start (_lastUpdate was set in calculateDeltaTime) to after the
        // buffer swap, smoothed with a weight of 0.1 on the new sample.
        _secondsPerFrame = 0.1f * microsecondsBetween(_lastUpdate, now()) + 0.9f * _prevSecondsPerFrame;
        _prevSecondsPerFrame = _secondsPerFrame;
    }
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    // The scene this one takes over from is not sent cleanup when the swap happens.
    _sendCleanupToScene = false;
    // Each call pushes another entry, even while a scene is already running.
    _scenesStack.pushBack(scene);
    _nextScene = scene;
    // Also makes the first frame's delta zero.
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    // Replacing with the scene already pending does nothing.
    if (scene == _nextScene) return;

    // A pending scene that was never shown is exited if it is running, cleaned up and dropped.
    if (_nextScene) {
        if (_nextScene->isRunning()) _nextScene->onExit();
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    // The top of the stack is overwritten, so the stack keeps its depth.
    if (_scenesStack.empty())
        _scenesStack.pushBack(scene);
    else
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::setNextScene() {
    // Both checks are read before the reset, because afterwards _runningScene is the new scene.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene.get()) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;

    // A transition takes the outgoing scene over as it is, still running.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionBegin();
        _runningScene->onExit();
        if (_sendCleanupToScene) _runningScene->cleanup();
    }
    _runningScene.reset(_nextScene);
    _nextScene = nullptr;

    // Coming out of a transition, the new scene was already entered by it.
    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionEnd();
    }
}

// Deferred, so the current frame finishes. The purge runs at the start of the next mainLoop.
void Director::end() { _purgeDirectorInNextLoop = true; }

void Director::startAnimation() {
    _lastUpdate = now();
    _invalid = false;
    // The application is told the current interval every time animation starts.
    if (Application* app = Application::getInstance()) app->setAnimationInterval(_animationInterval);
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation() { _invalid = true; }

// While animation is stopped, the interval is only stored, and the next startAnimation applies it.
void Director::setAnimationInterval(float interval) {
    _animationInterval = interval;
    if (!_invalid) {
        // The restart also makes the next frame's delta zero.
        stopAnimation();
        startAnimation();
    }
}

void Director::pause() {
    if (_paused) return;
    _oldAnimationInterval = _animationInterval;
    // Four frames a second are enough to keep the screen alive while nothing moves.
    setAnimationInterval(1.0f / 4.0f);
    _paused = true;
}

void Director::resume() {
    if (!_paused) return;
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    // The restart inside setAnimationInterval zeroes the next delta only when animation is
    // running, so these lines cover a resume while it is stopped.
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor != _contentScaleFactor) {
        _contentScaleFactor = scaleFactor;
        // The labels are rebuilt because their scale is 1 / factor.
        _isStatusLabelUpdated = true;
    }
}

void Director::setProjection(Projection projection) {
    const Size size = _winSizeInPoints;
    // A zero size returns before anything changes, including the stored _projection.
    if (size.width == 0.0f || size.height == 0.0f) return;

    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, size.width, size.height);
        // Cameras without a viewport of their own draw into the view's.
        const Rect& viewport = _openGLView->getDefaultViewport();
        Camera::setDefaultViewport(
            experimental::Viewport(viewport.origin.x, viewport.origin.y, viewport.size.width, viewport.size.height));
    }

    switch (projection) {
        case Projection::_2D: {
            Mat4 orthographic;
            // Maps one point to one unit with the origin at the bottom left, keeping depths
            // between -1024 and 1024.
            Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthographic);
            loadMatrix(MatrixStackType::Projection, orthographic);
            loadIdentityMatrix(MatrixStackType::ModelView);
            break;
        }
        case Projection::_3D: {
            // For example, a height of 640 gives zeye ≈ 553.35, a near plane of 10 and a far plane
            // of 873.35. The eye sits above the centre of the screen and looks down at z = 0.
            const float zeye = getZEye();
            Mat4 perspective, lookAt;
            Mat4::createPerspective(60, size.width / size.height, 10, zeye + size.height / 2, &perspective);
            const Vec3 eye(size.width / 2, size.height / 2, zeye);
            const Vec3 center(size.width / 2, size.height / 2, 0.0f);
            const Vec3 up(0.0f, 1.0f, 0.0f);
            Mat4::createLookAt(eye, center, up, &lookAt);
            // The look-at is folded into the projection, so the model-view stack starts at
            // identity.
            loadMatrix(MatrixStackType::Projection, perspective * lookAt);
            loadIdentityMatrix(MatrixStackType::ModelView);
            break;
        }
        // CUSTOM leaves both matrices untouched but is still stored and announced.
        default:
            break;
    }

    _projection = projection;
    GLStateCache::setProjectionMatrixDirty();
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

Size Director::getWinSizeInPixels() const { return _winSizeInPoints * _contentScaleFactor; }

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }

Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

float Director::getZEye() const { return _winSizeInPoints.height / 1.1566f; }

Vec2 Director::convertToGL(const Vec2& point) {
    const Size glSize = _openGLView ? _openGLView->getDesignResolutionSize() : Size::ZERO;
    // Without a view there is no view space to convert from.
    if (glSize.width == 0.0f || glSize.height == 0.0f) return Vec2::ZERO;

    Mat4 transform;
    glToClipTransform(&transform);
    const Mat4 inverse = transform.getInversed();
    const float zClip = transform.m[14] / transform.m[15];

    // Screen y grows downward and clip y upward. With a 960×640 design size, (480, 320) maps to
    // clip (0, 0) and (0, 0) maps to (-1, 1).
    const Vec4 clip(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height, zClip, 1.0f);
    Vec4 glCoord;
    inverse.transformVector(clip, &glCoord);
    // The inverse gives homogeneous coordinates, so the result is divided by w.
    return Vec2(glCoord.x / glCoord.w, glCoord.y / glCoord.w);
}

// Matrix stacks.

namespace {
std::stack<Mat4>* stackFor(MatrixStackType type, std::stack<Mat4>& modelView,
                           std::vector<std::stack<Mat4>>& projections, std::stack<Mat4>& texture) {
    switch (type) {
        case MatrixStackType::ModelView:
            return &modelView;
        case MatrixStackType::Projection:
            // Projection requests use the first stack of the list, and a null result makes callers
            // do nothing.
            return projections.empty() ? nullptr : &projections[0];
        case MatrixStackType::Texture:
            return &texture;
    }
    return nullptr;
}
}  // namespace

// Leaves each stack holding exactly one identity matrix and the projection list holding exactly
// one stack.
void Director::initMatrixStack() {
    while (!_modelViewMatrixStack.empty()) _modelViewMatrixStack.pop();
    _projectionMatrixStackList.clear();
    while (!_textureMatrixStack.empty()) _textureMatrixStack.pop();

    _modelViewMatrixStack.push(Mat4::IDENTITY);
    std::stack<Mat4> projection;
    projection.push(Mat4::IDENTITY);
    _projectionMatrixStackList.push_back(projection);
    _textureMatrixStack.push(Mat4::IDENTITY);
}

void Director::resetMatrixStack() { initMatrixStack(); }

void Director::pushMatrix(MatrixStackType type) {
    auto* s = stackFor(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    // The push copies the top, so a later loadMatrix changes only the new level.
    if (s) s->push(s->empty() ? Mat4::IDENTITY : s->top());
}

void Director::popMatrix(MatrixStackType type) {
    auto* s = stackFor(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    // A pop may empty a stack. Reads then return identity and loads push again.
    if (s && !s->empty()) s->pop();
}

void Director::loadIdentityMatrix(MatrixStackType type) { loadMatrix(type, Mat4::IDENTITY); }

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    auto* s = stackFor(type, _modelViewMatrixStack, _projectionMatrixStackList, _textureMatrixStack);
    if (!s) return;
    if (s->empty())
        s->push(mat);
    else
        s->top() = mat;
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    const std::stack<Mat4>* s = &_modelViewMatrixStack;
    // A Projection request with no projection stacks falls back to the model-view stack.
    if (type == MatrixStackType::Projection && !_projectionMatrixStackList.empty())
        s = &_projectionMatrixStackList[0];
    else if (type == MatrixStackType::Texture)
        s = &_textureMatrixStack;
    return s->empty() ? Mat4::IDENTITY : s->top();
}

void Director::pushProjectionMatrix(std::size_t index) {
    // Indexes beyond the list are ignored here and by the two functions below; getProjectionMatrix
    // returns identity for them.
    if (index >= _projectionMatrixStackList.size()) return;
    auto& s = _projectionMatrixStackList[index];
    s.push(s.empty() ? Mat4::IDENTITY : s.top());
}

void Director::popProjectionMatrix(std::size_t index) {
    if (index >= _projectionMatrixStackList.size()) return;
    auto& s = _projectionMatrixStackList[index];
    if (!s.empty()) s.pop();
}

void Director::loadProjectionMatrix(const Mat4& mat, std::size_t index) {
    if (index >= _projectionMatrixStackList.size()) return;
    auto& s = _projectionMatrixStackList[index];
    if (s.empty())
        s.push(mat);
    else
        s.top() = mat;
}

const Mat4& Director::getProjectionMatrix(std::size_t index) const {
    if (index >= _projectionMatrixStackList.size() || _projectionMatrixStackList[index].empty()) return Mat4::IDENTITY;
    return _projectionMatrixStackList[index].top();
}

void Director::glToClipTransform(Mat4* transformOut) const {
    if (!transformOut) return;
    *transformOut = getProjectionMatrix(0) * getMatrix(MatrixStackType::ModelView);
}

// Texture cache.

void Director::initTextureCache() { _textureCache = RefPtr<TextureCache>::adopt(new (std::nothrow) TextureCache()); }

void Director::destroyTextureCache() {
    if (!_textureCache) return;
    // The cache's waitForQuit returns before the director drops its reference.
    _textureCache->waitForQuit();
    _textureCache = nullptr;
}

// Purge.

void Director::reset() {
    if (_runningScene) {
        // The running scene is exited and cleaned up, but a pending scene is only dropped.
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // Sent while listeners and scheduled callbacks are still registered, so they hear it.
    if (_eventDispatcher) _eventDispatcher->dispatchEvent(_eventResetDirector);

    if (_scheduler) _scheduler->unscheduleAll();

    _scenesStack.clear();
    stopAnimation();

    _fpsLabel = _drawnBatchesLabel = _drawnVerticesLabel = nullptr;

    // Fonts go while the labels that outlive the scenes can still hear of it: each gives its atlas
    // back and fetches a fresh one, on a font library opened anew, instead of keeping an atlas
    // whose pages and face are gone.
    BMFontConfiguration::clearCache();
    FontFreeType::releaseLibrary();
    FontAtlasPool::purgeAll();

    if (_eventDispatcher) _eventDispatcher->removeAllListeners();

    DrawPrimitives::free();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // The pool's tasks use the file access: they finish (or are dropped) before it goes.
    AsyncTaskPool::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GLStateCache::invalidate();
    RenderState::StateBlock::releaseDefault();
    // The texture cache is dropped last, after the caches and file access that come before it.
    destroyTextureCache();
}

void Director::purgeDirector() {
    reset();
    if (_openGLView) {
        // end() gives up the view's reference itself.
        _openGLView.release()->end();
    }
    // Drops the director's own reference. Nothing of this object may be touched after this line.
    release();
}

// Statistics.

void Director::showStats() {
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }

    // Accumulates every frame, so the frame-rate text is refreshed at most once per 0.1 s of game
    // time.
    _accumDt += _deltaTime;

    if (_displayStats && _fpsLabel && _drawnBatchesLabel && _drawnVerticesLabel) {
        _frameRate = _frameRateFilter.add(_deltaTime);

        if (_accumDt > 0.1f) {
            _fpsLabel->setString(formatFrameRateText(_frameRate, _secondsPerFrame));
            _accumDt = 0.0f;
        }

        const auto calls = static_cast<unsigned long>(_renderer ? _renderer->getDrawnBatches() : 0);
        const auto verts = static_cast<unsigned long>(_renderer ? _renderer->getDrawnVertices() : 0);
        // The counts are reformatted only when they change.
        if (calls != _prevCalls) {
            _drawnBatchesLabel->setString(formatDrawCallsText(calls));
            _prevCalls = calls;
        }
        if (verts != _prevVerts) {
            _drawnVerticesLabel->setString(formatVerticesText(verts));
            _prevVerts = verts;
        }

        // Drawn with an identity transform, on top of the scene.
        _drawnVerticesLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
        _drawnBatchesLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
        _fpsLabel->visit(_renderer.get(), Mat4::IDENTITY, 0);
    }
}

void Director::createStatsLabel() {
    std::string fpsString = "00.0";
    std::string drawBatchString = "000";
    std::string drawVerticesString = "00000";
    // A rebuild keeps the labels' last texts and drops the old digit texture by key, so the new
    // one is made from the image again.
    if (_fpsLabel) {
        fpsString = _fpsLabel->getString();
        drawBatchString = _drawnBatchesLabel->getString();
        drawVerticesString = _drawnVerticesLabel->getString();
        _fpsLabel = _drawnBatchesLabel = _drawnVerticesLabel = nullptr;
        if (_textureCache) _textureCache->removeTextureForKey("/dk_fps_images");
        if (FileUtils* files = FileUtils::getInstance()) files->clearPathCache();
    }

    const Texture2D::PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The digits are loaded as RGBA4444, and the caller's default format is restored on every exit
    // path.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithImageData(getStatsDigitsImage(), int64_t(getStatsDigitsImageLength()))) {
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }
    Texture2D* texture = _textureCache ? _textureCache->addImage(image, "/dk_fps_images") : nullptr;
    image = nullptr;
    if (!texture) {
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }

    const float scaleFactor = 1.0f / _contentScaleFactor;
    auto makeLabel = [&](const std::string& text) -> RefPtr<LabelAtlas> {
        auto label = dk::retained(LabelAtlas::create());
        if (!label) return nullptr;
        label->setIgnoreContentScale(true);
        // The glyphs are 12 by 32 pixels, starting at the character '.'.
        label->initWithTexture(text, texture, 12, 32, '.');
        label->setScale(scaleFactor);
        return label;
    };
    _fpsLabel = makeLabel(fpsString);
    _drawnBatchesLabel = makeLabel(drawBatchString);
    _drawnVerticesLabel = makeLabel(drawVerticesString);

    Texture2D::setDefaultAlphaPixelFormat(currentFormat);

    // The height truncates to whole points. A factor of 2 gives 11, and a factor of 1.5 gives
    // int(14.67) = 14. The frame rate sits at the visible origin with the other two labels stacked
    // one height apart above it.
    const float height = float(int(22 / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    if (_drawnVerticesLabel) _drawnVerticesLabel->setPosition(Vec2(0, height * 2) + origin);
    if (_drawnBatchesLabel) _drawnBatchesLabel->setPosition(Vec2(0, height) + origin);
    if (_fpsLabel) _fpsLabel->setPosition(origin);
}

}  // namespace dk
