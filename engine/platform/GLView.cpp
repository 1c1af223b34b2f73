/*
 * Turns the frame size, the design resolution and its policy into a scale and a viewport
 * rectangle, then maps platform touches and wheel events into design points and dispatches them
 * through the director's event dispatcher. The conversion everywhere is (pixel - viewport origin)
 * / scale; setViewPortInPoints and setScissorInPoints apply the inverse.
 * updateDesignResolutionSize and frameSizeChanged each end by pushing projection and GL viewport
 * to the director, but only the former changes the director's window size. Touch state lives in
 * file-level tables shared by every view: begin takes a slot and creates a Touch, move updates it,
 * end or cancel frees the slot and then releases the table's reference after dispatch.
 */
#include "engine/platform/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <new>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventMouse.h"
#include "engine/core/events/EventTouch.h"
#include "engine/core/events/Touch.h"

namespace dk {

namespace {

// 5/6/5 colour bits, no alpha, 16 depth bits and no stencil until setGLContextAttrs replaces them.
GLContextAttrs s_glContextAttrs = {5, 6, 5, 0, 16, 0};

// Touch slots, shared by all views: the engine touch of each slot, which slots are taken, and the
// slot of each live platform id. Engine thread only.
constexpr int kMaxTouches = int(EventTouch::MAX_TOUCHES);
Touch* s_touches[kMaxTouches] = {};
// Bit i is set exactly while s_touches[i] holds a live touch; begin sets it, end or cancel clears
// it.
std::uint32_t s_indexBitsUsed = 0;
// An id present here means its touch is live, which is how a second begin for the same id is
// skipped.
std::map<intptr_t, int> s_touchIdReorderMap;

// The lowest free slot, taken; -1 when all are in use.
int takeUnusedIndex() {
    // The scan starts at 0, so the lowest free slot wins: with bits 0b101 set, slot 1 is taken.
    // The mask needs kMaxTouches to stay within 32.
    for (int i = 0; i < kMaxTouches; ++i) {
        if ((s_indexBitsUsed & (1u << i)) == 0) {
            s_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

// All touches of one platform call go out in a single event; with no dispatcher nothing is sent.
void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->dispatchEvent(&event);
}

}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { s_glContextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return s_glContextAttrs; }

void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    if (_designResolutionSize.equals(Size::ZERO)) _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width == 0.0f || height == 0.0f) return;
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = policy;
    // A new design resolution drops the area kept by frameSizeChanged, so visible size and origin
    // are derived from the policy again.
    _keepsVisibleRect = false;
    updateDesignResolutionSize();
}

void GLView::frameSizeChanged(float width, float height) {
    if (!(width > 0 && height > 0)) return;
    if (_resolutionPolicy == ResolutionPolicy::EXACT_FIT) {
        _screenSize = Size(width, height);
        updateDesignResolutionSize();
        return;
    }
    // Read before _screenSize changes, because under NO_BORDER the visible area depends on the old
    // screen size.
    const Rect visible = getVisibleRect();
    _screenSize = Size(width, height);
    // With no visible area yet, only the screen size is stored; scale and viewport stay as they
    // were.
    if (!(visible.size.width > 0 && visible.size.height > 0)) return;
    _keepsVisibleRect = true;
    _keptVisibleRect = visible;

    // Example: visible 960x640 at origin 0, new frame 1280x720: scale = min(1.333, 1.125) = 1.125,
    // left = (1280 - 1080) / 2 = 100, bottom = 0.
    const float scale = std::min(width / visible.size.width, height / visible.size.height);
    _scaleX = _scaleY = scale;
    // The visible area's corner sits in the middle of the frame; the design origin lies off it by the
    // visible origin.
    const float left = (width - visible.size.width * scale) / 2 - visible.origin.x * scale;
    const float bottom = (height - visible.size.height * scale) / 2 - visible.origin.y * scale;
    _viewPortRect.setRect(left, bottom, _designResolutionSize.width * scale, _designResolutionSize.height * scale);

    Director* director = Director::getInstance();
    // The window size is not touched here, so the design size stays what the scenes were laid out
    // for.
    director->setStatsLabelsDirty();
    director->setProjection(director->getProjection());
    glViewport(0, 0, GLsizei(width), GLsizei(height));
}

// Returns silently until both screen and design sizes are positive, so calling it before the frame
// size is known changes nothing.
void GLView::updateDesignResolutionSize() {
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0))
        return;

    // Example: screen 1280x720, design 960x640 give 1.333 and 1.125. NO_BORDER takes 1.333,
    // SHOW_ALL 1.125; EXACT_FIT and UNSET keep both and stretch.
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // The design width is rewritten to fill the screen: 1280 / 1.125 = 1137.8, rounded up
            // to 1138, so it may overshoot by under a point.
            _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            // Example: 720 / 1.333 = 540 points high.
            _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
            break;
        default:
            break;
    }

    // Centred: SHOW_ALL with the numbers above gives 1080x720 at x = 100. NO_BORDER gives
    // 1280x853.3 at y = -66.7, so part lies off screen.
    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    Director* director = Director::getInstance();
    director->setWinSize(_designResolutionSize);
    director->setStatsLabelsDirty();
    director->setProjection(director->getProjection());

    glViewport(0, 0, GLsizei(_screenSize.width), GLsizei(_screenSize.height));
}

Size GLView::getVisibleSize() const {
    // After a frame size change the kept area wins over any policy.
    if (_keepsVisibleRect) return _keptVisibleRect.size;
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

Vec2 GLView::getVisibleOrigin() const {
    if (_keepsVisibleRect) return _keptVisibleRect.origin;
    // Centres the visible part in the design: ((960 - 960) / 2, (640 - 540) / 2) = (0, 50).
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    return Vec2::ZERO;
}

// Only stored; no GL call is made here.
void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    _defaultViewport.setRect(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y, w * _scaleX,
                             h * _scaleY);
}

// Applied to GL at once; the casts truncate toward zero.
void GLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(GLint(x * _scaleX + _viewPortRect.origin.x), GLint(y * _scaleY + _viewPortRect.origin.y),
              GLsizei(w * _scaleX), GLsizei(h * _scaleY));
}

bool GLView::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

// Inverse of setScissorInPoints, read from the current GL state, so it reflects whatever last set
// the scissor.
Rect GLView::getScissorRect() const {
    GLfloat box[4] = {0, 0, 0, 0};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        // An id already live is skipped rather than given a second touch.
        if (s_touchIdReorderMap.count(id) != 0) continue;
        const int slot = takeUnusedIndex();
        // All fifteen slots taken: this finger is not reported, now or later.
        if (slot < 0) continue;
        auto* touch = new (std::nothrow) Touch();
        if (!touch) {
            // The slot is handed back so a failed allocation does not use it up.
            s_indexBitsUsed &= ~(1u << slot);
            continue;
        }
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        // The table now holds the new touch's reference; end or cancel releases it.
        s_touches[slot] = touch;
        s_touchIdReorderMap[id] = slot;
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    dispatchTouches(EventTouch::EventCode::BEGAN, touches);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    // Without force arrays, force and maximum force are recorded as 0.
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[], const float fs[],
                               const float ms[]) {
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end()) continue;
        Touch* touch = s_touches[it->second];
        // Returns from the whole call: touches gathered so far in this call are not dispatched.
        if (!touch) return;
        const float force = fs ? fs[i] : 0.0f;
        const float maxForce = ms ? ms[i] : 0.0f;
        touch->setTouchInfo(it->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, force, maxForce);
        touches.push_back(touch);
    }
    if (touches.empty()) return;
    dispatchTouches(EventTouch::EventCode::MOVED, touches);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(2, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(3, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> touches;
    for (int i = 0; i < num; ++i) {
        auto it = s_touchIdReorderMap.find(ids[i]);
        if (it == s_touchIdReorderMap.end()) continue;
        const int slot = it->second;
        Touch* touch = s_touches[slot];
        if (!touch) return;
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, 0.0f, 0.0f);
        touches.push_back(touch);
        // Slot and id are freed before dispatch, so the same platform id beginning again gets a
        // new touch.
        s_touches[slot] = nullptr;
        s_indexBitsUsed &= ~(1u << slot);
        s_touchIdReorderMap.erase(it);
    }
    if (touches.empty()) return;
    // Any code other than 2 is reported as cancelled.
    dispatchTouches(code == 2 ? EventTouch::EventCode::ENDED : EventTouch::EventCode::CANCELLED, touches);
    // The table's reference goes; touches no listener kept are destroyed here.
    for (Touch* touch : touches) touch->release();
}

void GLView::handleMouseScroll(float x, float y, float scrollX, float scrollY) {
    // Position converted like a touch; the scroll steps pass through unscaled.
    EventMouse event(Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY), scrollX,
                     scrollY);
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) dispatcher->dispatchEvent(&event);
}

void GLView::renderScene(const std::function<void()>& draw) {
    // An empty function draws nothing.
    if (draw) draw();
}

}  // namespace dk
