#pragma once
// The engine's process-wide driver: owns the scheduler, dispatcher and renderer, holds the scene
// stack, the matrix stacks and the projection, and runs one frame per display-link tick.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stack>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Vector.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Scene.h"

namespace dk {

class ActionManager;
class Camera;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scheduler;
class TextureCache;
namespace experimental {
class FrameBuffer;
}

enum class MatrixStackType { ModelView = 0, Projection = 1, Texture = 2 };

// Texts of the statistics labels.
std::string formatFrameRateText(float frameRate, float secondsPerFrame);  // "%.1f / %.3f"
std::string formatDrawCallsText(unsigned long drawCalls);  // "GL calls:%6lu"
std::string formatVerticesText(unsigned long vertices);  // "GL verts:%6lu"

// Frame rate from a low-pass filter over the frame times: 0.1 of the newest, 0.9 of the history,
// starting from 0.016 s.
class FrameRateFilter {
public:
    float add(float dt);
    float filteredDelta() const { return _filteredDelta; }

private:
    float _filteredDelta = 0.016f;
};

class Director : public Ref {
public:
    // Names of the custom events the director dispatches on the engine thread.
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_BEFORE_UPDATE;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_RESET;

    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2, DEFAULT = _3D };

    using Clock = std::chrono::steady_clock;
    // Source of the frame clock; tests replace it to run frames at chosen times.
    using ClockSource = std::function<Clock::time_point()>;
    // Engine thread only, like every member below; an empty source puts the steady clock back.
    static void setClockSource(ClockSource source);

    // The one director, made and initialised on first call; borrowed (it lives until purgeDirector).
    static Director* getInstance();

    ~Director() override;
    bool init();

    // One display-link tick: purge when asked to, else draw a frame and empty the autorelease pool.
    void mainLoop();
    void drawScene();

    // Borrowed; null before a view is set.
    GLView* getOpenGLView() const { return _openGLView; }
    // Retains the view (releasing the old one), takes its design size as the window size in points.
    void setGLView(GLView* view);

    // Borrowed; null before the first frame that switches to a scene.
    Scene* getRunningScene() const { return _runningScene; }
    // The default camera of the running scene; null when no scene runs.
    Camera* getRunningSceneCamera() const;
    // Retains the scene on the scene stack; it runs from the next frame.
    void runWithScene(Scene* scene);
    // Retains the new scene; it takes the running scene's place at the next frame's scene switch.
    void replaceScene(Scene* scene);
    // Stops everything on the next tick: the scene, the caches, the view and the director itself.
    void end();
    // True from end() until that tick.
    bool isEnding() const { return _purgeDirectorInNextLoop; }

    // Frames are drawn again; the next frame's delta time is zero.
    void startAnimation();
    // Frames stop being drawn (isInvalid) until startAnimation.
    void stopAnimation();
    bool isInvalid() const { return _invalid; }
    // Seconds between frames (1/60 by default).
    float getAnimationInterval() const { return _animationInterval; }
    void setAnimationInterval(float interval);

    // Stops the scheduler (no updates, actions or timers) and slows drawing to 4 frames a second.
    void pause();
    // Puts the frame interval back; the next frame's delta time is zero.
    void resume();
    bool isPaused() const { return _paused; }

    // Seconds since the previous frame.
    float getDeltaTime() const { return _deltaTime; }
    // For checks of a running build: with seconds > 0 every frame advances exactly that much game
    // time, whatever the wall clock did, and the application loop draws the next frame at once; the
    // run then depends on the frames drawn, not on the machine's speed. 0 (the default) is the wall
    // clock.
    void setFixedDeltaTime(float seconds) { _fixedDeltaTime = seconds > 0.0f ? seconds : 0.0f; }
    float getFixedDeltaTime() const { return _fixedDeltaTime; }
    // For checks of two running builds that must keep time with each other: game time runs `scale`
    // times as fast as the wall clock, and the application loop draws `scale` times as many frames a
    // second, so each frame still advances about one display interval. 1 (the default) is real time.
    void setClockScale(float scale) { _clockScale = scale >= 1.0f && scale <= 16.0f ? scale : 1.0f; }
    float getClockScale() const { return _clockScale; }
    // With seconds > 0 a frame's game time is run as updates of exactly that many seconds, as many as
    // it holds, and the rest carries to the next frame (a fixed delta time: its nearest whole number):
    // all that advances once an update (the match's physics) keeps pace with the timers however slowly
    // frames come. A frame of the wall clock runs at most kMaxClockSteps, the rest dropped. getDeltaTime
    // is the sum of the frame's updates. 0 (the default) is one update a frame of the whole delta time.
    void setClockStep(float seconds) {
        _clockStep = seconds > 0.0f && seconds <= 1.0f ? seconds : 0.0f;
        _clockOwed = 0.0f;
    }
    float getClockStep() const { return _clockStep; }
    static constexpr int kMaxClockSteps = 16;
    std::uint32_t getTotalFrames() const { return _totalFrames; }
    // Smoothed seconds a frame took to draw, kept while statistics are displayed.
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    // Frames per second from the filtered frame time.
    float getFrameRate() const { return _frameRate; }

    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }

    // Pixels per point of the resources in use.
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    Projection getProjection() const { return _projection; }
    void setProjection(Projection projection);

    // In points (the design resolution).
    const Size& getWinSize() const { return _winSizeInPoints; }
    // The window size in points times the content scale factor.
    Size getWinSizeInPixels() const;
    // In points: the part of the design resolution the view shows; zero without a view.
    Size getVisibleSize() const;
    // In points.
    Vec2 getVisibleOrigin() const;
    // Distance of the default 3D camera's eye from the z = 0 plane, in points.
    float getZEye() const;
    // View coordinates (origin top-left, in points) to GL coordinates (origin bottom-left).
    Vec2 convertToGL(const Vec2& point);

    // The director's parts: owned by the director, borrowed by the caller.
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer.get(); }
    TextureCache* getTextureCache() const { return _textureCache; }
    Console* getConsole() const { return _console; }
    // Borrowed; null without a view.
    experimental::FrameBuffer* getDefaultFBO() const { return _defaultFBO; }

    // Matrix stacks: engine thread only; a pop or load on an empty stack does nothing.
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    // One projection stack per eye; index counts from 0.
    void pushProjectionMatrix(std::size_t index);
    void popProjectionMatrix(std::size_t index);
    void loadProjectionMatrix(const Mat4& mat, std::size_t index);
    const Mat4& getProjectionMatrix(std::size_t index) const;
    std::size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    void initMatrixStack();
    void resetMatrixStack();
    // Projection of eye 0 times the model-view top; null out does nothing.
    void glToClipTransform(Mat4* transformOut) const;

    // Flags the statistics labels for rebuilding (the view, window size or scale changed).
    void setStatsLabelsDirty() { _isStatusLabelUpdated = true; }
    // In points.
    void setWinSize(const Size& size) { _winSizeInPoints = size; }

    // Resets, ends the view and releases the director: the pointer is dangling afterwards.
    void purgeDirector();
    // Releases the running scene and the scene stack, unschedules everything, removes every listener and
    // destroys the engine's caches and singletons; the director itself stays.
    void reset();

protected:
    Director();

    void setDefaultValues();
    void setGLDefaultValues();
    void setNextScene();
    void calculateDeltaTime();
    void showStats();
    void createStatsLabel();
    void initTextureCache();
    void destroyTextureCache();

    static Clock::time_point now();

    bool _purgeDirectorInNextLoop = false;
    std::stack<Mat4> _modelViewMatrixStack;
    std::vector<std::stack<Mat4>> _projectionMatrixStackList;
    std::stack<Mat4> _textureMatrixStack;

    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<EventDispatcher> _eventDispatcher;
    RefPtr<EventCustom> _eventProjectionChanged;
    RefPtr<EventCustom> _eventAfterDraw;
    RefPtr<EventCustom> _eventAfterVisit;
    RefPtr<EventCustom> _eventBeforeUpdate;
    RefPtr<EventCustom> _eventAfterUpdate;
    RefPtr<EventCustom> _eventResetDirector;

    float _deltaTime = 0.0f;
    float _fixedDeltaTime = 0.0f;
    float _clockScale = 1.0f;
    float _clockStep = 0.0f;
    float _clockOwed = 0.0f;  // game time not yet run as a step
    int _clockSteps = 1;  // updates the current frame runs
    RefPtr<GLView> _openGLView;
    RefPtr<TextureCache> _textureCache;
    float _animationInterval = 1.0f / 60;
    float _oldAnimationInterval = 1.0f / 60;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    RefPtr<LabelAtlas> _fpsLabel;
    RefPtr<LabelAtlas> _drawnBatchesLabel;
    RefPtr<LabelAtlas> _drawnVerticesLabel;
    bool _paused = false;
    std::uint32_t _totalFrames = 0;
    float _secondsPerFrame = 1.0f;
    RefPtr<Scene> _runningScene;
    Scene* _nextScene = nullptr;  // borrowed: the scene stack holds it
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;
    Clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    std::unique_ptr<Renderer> _renderer;
    RefPtr<experimental::FrameBuffer> _defaultFBO;
    RefPtr<Console> _console;
    bool _isStatusLabelUpdated = true;
    bool _invalid = true;

    // Statistics state kept between frames.
    FrameRateFilter _frameRateFilter;
    unsigned long _prevCalls = 0;
    unsigned long _prevVerts = 0;
    float _prevSecondsPerFrame = 0.0f;

    static Director* s_sharedDirector;
};

}  // namespace dk
