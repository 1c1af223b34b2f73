#pragma once
// The game's toolbox: keyed timers, random numbers, throw geometry, Box2D shape construction, the
// low-resolution test, connectivity, URL opening, sprites from addresses, text lookup and the font of
// the language.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/Vector.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vec2.h"

class b2Body;
class b2Shape;
class b2World;
struct XJShapeModel;
class XJWorldSensor;
namespace dk {
class Node;
class Sprite;
class SpriteFrame;
}

class XJUtilities {
public:
    // The one instance; its address is the target of every keyed timer, so all keys share one
    // name space.
    static XJUtilities* getInstance();

    // Keyed timers on the director's scheduler. A key that already has a timer only changes that
    // timer's interval: call unschedule first to replace it.
    static void timeout(float delay, const std::string& key, std::function<void()> fn);
    static void interval(float period, const std::string& key, std::function<void()> fn);
    static void unschedule(const std::string& key);

    // Uniform in [min, max] from the system's cryptographic source; callers pass min <= max.
    static std::uint64_t randomInt(std::uint64_t min, std::uint64_t max);
    // Replaces the 32-bit source behind randomInt, random01 and randomPointInRect, so a test can
    // replay a match's draws; an empty function restores the system's source. Main thread only.
    static void setRandomSource(std::function<std::uint32_t()> source);
    // min + rand() / (2^31 / (max - min)): uniform in [min, max).
    static float randomFloat(float min, float max);
    // The largest value randomFloat(min, max) gives: max itself, or a float next to it, as the
    // division rounds.
    static float randomFloatHighest(float min, float max);
    // In [0, 1], both ends included, from the cryptographic source.
    static double random01();
    // A whole-numbered point in the rectangle; negative bounds are drawn as signed values.
    static dk::Vec2 randomPointInRect(const dk::Rect& rect);

    // Launch velocity in metres per second whose parabola peaks at `delta` (design points) from the
    // release point. A rise below one point counts as one point, so the answer stays finite.
    static dk::Vec2 apexThrowVelocity(const dk::Vec2& delta, int ptm, float gravity);
    // Angle 0 points straight down and turns counter-clockwise.
    static dk::Vec2 polarToVector(float length, float angle);
    static float radiansToDegrees(float radians);
    static float clamp(float value, float lo, float hi);
    static dk::Vec2 addVisibleOrigin(const dk::Vec2& point);
    static dk::Vec2 subtractVisibleOrigin(const dk::Vec2& point);
    // Lays a full-screen node over the visible area: anchor (0, 0), at the visible origin, the visible
    // size.
    static void coverVisibleArea(dk::Node* node);
    // The aim marker stands this far from the touch, so the finger does not hide it; a throw peaks at
    // the marker.
    static constexpr float kAimOffsetX = -100.0f;
    static constexpr float kAimOffsetY = 100.0f;
    // The throwing area of a field that has none: from this far right of the rim, on its height ...
    static constexpr float kDefaultSpawnBesideRim = 40.0f;
    // ... to this far left of the visible right edge, and this high above the visible bottom.
    static constexpr float kDefaultSpawnRightMargin = 20.0f;
    static constexpr float kDefaultSpawnTop = 220.0f;
    // basket + (kDefaultSpawnBesideRim, 0) + visible origin, and the visible bottom-right corner +
    // (-kDefaultSpawnRightMargin, kDefaultSpawnTop).
    static std::vector<dk::Vec2> defaultSpawnArea(const dk::Vec2& basket);
    static bool isVisibleInTree(const dk::Node* node);
    static bool isPointInside(const dk::Node* node, const dk::Vec2& localPoint);

    // A static body at the origin with one sensor edge from start / ptm to end / ptm (friction 0.2,
    // category 0x0032, mask 0xFFFF). `userData` goes into both definitions.
    static b2Body* createSensorBody(const dk::Vec2& start, const dk::Vec2& end, std::uintptr_t userData, b2World* world,
                                    float ptm);
    // The same for a sensor record: its points and user data, and the body stored in the record.
    static b2Body* createSensorBody(XJWorldSensor& sensor, b2World* world, float ptm);
    // Circle when the radius is set, else polygon of the vertices, else a box of width x height; null
    // for an empty shape and for a polygon Box2D would refuse (logged).
    static std::unique_ptr<b2Shape> createShape(const XJShapeModel& shape, float ptm, float scale);

    // Every sprite of the node's subtree (the node included) gets the cached program of that name;
    // nothing changes when the cache has none.
    static void setGLProgramRecursive(dk::Node* node, const std::string& programName);
    // The cached sprite frames named format(0) .. format(count - 1) in index order, each retained by
    // the vector; a missing frame is skipped, a count below 1 gives none. `format` is our own
    // printf-style text taking one int; a formatted name holds at most 99 characters.
    static dk::Vector<dk::SpriteFrame*> framesWithFormat(const char* format, int count);

    static std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to);
    static std::uint64_t currentTimeSeconds();

    // Decided once, on the first call, from the content scale, the frame size in pixels and the
    // screen density.
    static bool isLowResDevice();
    static bool isLowResolution(float contentScale, float frameWidth, float frameHeight, float dpi);

    // Writes "is connected: 1" or "0" and answers whether a non-loopback network interface is up.
    static bool isConnected();
    // Replaces the interfaces' answer behind isConnected (the line is still written), so a test can
    // stand for a machine without a network; an empty function restores it. Main thread only.
    static void setConnectivitySource(std::function<bool()> source);

    // Opens an http, https or mailto address with the desktop's opener; anything else is refused.
    static bool openURL(const char* url);
    static bool isOpenableURL(const std::string& url);
    static bool openStorePage();
    static bool requestStoreReview();
    static bool openFeedbackMail();
    // Ends the game as closing the window does: the director stops on its next tick and the
    // application's frame loop returns.
    static void exitApplication();
    static bool isNotchedPhone() { return false; }

    // A sprite of the picture at `url`, handed to `callback` exactly once (null when there is none).
    // An https address is downloaded and answered on a later frame; a file (a resource name, or a
    // path inside the resource, writable or temporary folder) is loaded and answered before this
    // returns. Other schemes and other paths answer null at once.
    static void spriteFromURL(const std::string& url, const std::function<void(dk::Sprite*)>& callback);

    // Runs a copy of `fn` once on the engine thread after `ms` milliseconds; callable from any thread.
    static void runOnMainQueueAfter(std::function<void()> fn, unsigned ms);

    // The text of the key in the loaded language file, or the key itself when it has none;
    // upper-cased when asked.
    static std::string localize(const std::string& key, bool upperCase = false);

    // 2 (CJK font) when the language file's "ttf_chinese" is exactly "1", else 1 (Latin font).
    // Decided on the first call and kept, so the first call comes after the file is loaded.
    static int getFontKind();
    // The font of the match's clock, scoreboards and ranking, and the font of the game's labels.
    static std::string getFontFile();
    static std::string getLabelFontFile();

private:
    XJUtilities() = default;
};
