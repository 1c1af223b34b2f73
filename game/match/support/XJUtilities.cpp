/*
 * Gathers the game's shared helpers behind one never-freed instance. Timers are scheduled under
 * that instance, keyed by a string, so a key later cancels them. Random integers come from
 * getrandom or from a source set with setRandomSource, and network state comes from the interfaces
 * or from a source set with setConnectivitySource. Physics helpers turn points into Box2D meters
 * by dividing by ptm. Addresses for the store and support mail are read from settings. Sprites
 * load from local files or from https through XJNetworkUtils. Texts and fonts are read through
 * XJLocalization.
 */
#include "game/match/support/XJUtilities.h"

#include <box2d/box2d.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/DesktopURLOpener.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Node.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/model/XJShapeCheck.h"
#include "game/match/model/XJShapeModel.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/support/XJNetworkUtils.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/world/XJWorldSensor.h"

namespace {

constexpr std::uint32_t kRepeatForever = 4294967294u;

// Settings that hold the product's addresses. A fresh install has none: the game has no store page
// or support address of its own until whoever ships it sets them.
constexpr const char* kStorePageKey = "storePageURL";
constexpr const char* kSupportMailKey = "supportMailAddress";

constexpr const char* kLatinFont = "fonts/RussoOne-Regular.ttf";
constexpr const char* kCJKFont = "fonts/NotoCJK-bold.otf";

// Empty until setRandomSource fills it; while empty, secureRandom32 asks the kernel instead.
std::function<std::uint32_t()>& randomSource() {
    static std::function<std::uint32_t()> source;
    return source;
}

// Empty until setConnectivitySource fills it; while empty, isConnected reads the interface list.
std::function<bool()>& connectivitySource() {
    static std::function<bool()> source;
    return source;
}

// True when at least one interface with an IPv4 or IPv6 address is both up and running and is not
// loopback; false when the list cannot be read.
bool networkInterfaceUp() {
    bool up = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr) continue;
            const int family = a->ifa_addr->sa_family;
            if (family != AF_INET && family != AF_INET6) continue;
            if ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK)) {
                up = true;
                break;
            }
        }
        freeifaddrs(list);
    }
    return up;
}

// An injected source, when set, wins over the kernel.
std::uint32_t secureRandom32() {
    if (const auto& source = randomSource()) return source();
    std::uint32_t r = 0;
    auto* p = reinterpret_cast<unsigned char*>(&r);
    std::size_t got = 0;
    // getrandom may hand back fewer bytes than asked or fail with -1, so this loops until all four
    // bytes are filled.
    while (got < sizeof r) {
        const ssize_t n = getrandom(p + got, sizeof r - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    return r;
}

dk::Scheduler* scheduler() { return dk::Director::getInstance()->getScheduler(); }

// A signed bound of a rectangle drawn through the unsigned randomInt in two's complement.
float randomSigned(float lo, float hi) {
    // Casting to uint64 keeps the two's complement bits, and randomInt's span wraps to the right
    // size: for lo -10 and hi 5, min is 2^64-10, the span is 16, and min + r%16 wraps back into
    // -10..5.
    const auto a = static_cast<std::int64_t>(lo);
    const auto b = static_cast<std::int64_t>(hi);
    // An empty or reversed range yields its lower bound.
    if (b < a) return static_cast<float>(a);
    const auto r = XJUtilities::randomInt(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
    return static_cast<float>(static_cast<std::int64_t>(r));
}

// Letters, digits and the characters of the listed set pass through unchanged; every other byte
// becomes % and two upper-case hex digits, so a space becomes %20.
std::string percentEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || std::string_view("-._~:/?&=@+").find(static_cast<char>(c)) != std::string_view::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Picture files come from the resources or from folders the game writes itself: a relative name
// without "..", or a path inside the resource, writable or temporary folder.
bool isLoadablePicturePath(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    // A relative name is judged only by FileUtils::isSafeRelativeName.
    if (path.front() != '/') return dk::FileUtils::isSafeRelativeName(path);
    dk::FileUtils* files = dk::FileUtils::getInstance();
    if (files == nullptr) return false;
    std::vector<std::string> folders;
    for (const std::string& searchPath : files->getSearchPaths()) {
        // Only absolute search paths can contain an absolute picture path.
        if (!searchPath.empty() && searchPath.front() == '/') folders.push_back(searchPath);
    }
    folders.push_back(files->getWritablePath());
    folders.push_back(dk::userTemporaryFolder());
    for (std::string folder : folders) {
        if (folder.empty()) continue;
        // The trailing slash stops "/data/game" from matching "/data/gamex/a.png".
        if (folder.back() != '/') folder += '/';
        // The length test demands a name after the folder, so the folder itself never counts.
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            dk::FileUtils::isSafeRelativeName(path.substr(folder.size()))) {
            return true;
        }
    }
    return false;
}

// The scheme is compared case-insensitively, and at least one character must follow it.
bool isHttpsAddress(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return true;
}

}  // namespace

XJUtilities* XJUtilities::getInstance() {
    static XJUtilities* instance = new XJUtilities();
    return instance;
}

// Runs once after `delay` seconds, with a repeat count of 0.
void XJUtilities::timeout(float delay, const std::string& key, std::function<void()> fn) {
    scheduler()->schedule(
        [fn = std::move(fn)](float) {
            if (fn) fn();
        },
        getInstance(), 0.0f, 0, delay, false, key);
}

// The first call comes after one period, and the same period separates every later call.
void XJUtilities::interval(float period, const std::string& key, std::function<void()> fn) {
    scheduler()->schedule(
        [fn = std::move(fn)](float) {
            if (fn) fn();
        },
        getInstance(), period, kRepeatForever, period, false, key);
}

// Stops whichever of timeout or interval scheduled this key.
void XJUtilities::unschedule(const std::string& key) { scheduler()->unschedule(key, getInstance()); }

// Example: min 3 and max 7 give a span of 5, so r = 12 returns 3 + 12 % 5 = 5; when min is 0 and
// max is 2^64-1, the raw 32-bit value is added to min as it is.
std::uint64_t XJUtilities::randomInt(std::uint64_t min, std::uint64_t max) {
    const std::uint64_t span = max - min + 1;  // 0 when the range is the whole 64-bit space
    const std::uint64_t r = secureRandom32();
    return span == 0 ? min + r : min + (r % span);
}

void XJUtilities::setRandomSource(std::function<std::uint32_t()> source) { randomSource() = std::move(source); }

namespace {

// r / 2^31 scaled by the range, so r = 2^30 with min 0 and max 10 gives 5.
float randomFloatOf(float min, float max, int r) { return min + static_cast<float>(r) / (2147483648.0f / (max - min)); }

}  // namespace

float XJUtilities::randomFloat(float min, float max) { return randomFloatOf(min, max, std::rand()); }

float XJUtilities::randomFloatHighest(float min, float max) { return randomFloatOf(min, max, RAND_MAX); }

// Divides by 2^32-1, so both 0 and 1 can come out.
double XJUtilities::random01() { return static_cast<double>(secureRandom32()) / 4294967295.0; }

dk::Vec2 XJUtilities::randomPointInRect(const dk::Rect& rect) {
    return dk::Vec2(randomSigned(rect.getMinX(), rect.getMaxX()),
                    randomSigned(rect.origin.y, rect.origin.y + rect.size.height));
}

// Gives the speed in meters per second that peaks at the target's height. The rise to the apex
// takes t = vy/|g|, and the sideways speed covers the horizontal gap in that same time. Example:
// ptm 32, delta (64,64) and gravity -10 give mx 2 and my 2, so vy = sqrt(40) ≈ 6.32, t ≈ 0.632 and
// vx ≈ 3.16.
dk::Vec2 XJUtilities::apexThrowVelocity(const dk::Vec2& delta, int ptm, float gravity) {
    const float p = static_cast<float>(ptm);
    const float mx = delta.x / p;
    // A rise of less than a point would give no upward speed and an infinite sideways one.
    const float my = std::max(std::fabs(delta.y), 1.0f) / p;
    const float vy = std::sqrt(std::fabs(2.0f * my * gravity));
    const float t = vy / std::fabs(gravity);
    return dk::Vec2(mx / t, vy);
}

dk::Vec2 XJUtilities::polarToVector(float length, float angle) {
    // The quarter turn is subtracted, so angle 0 points straight down: length 2 at angle 0 gives
    // (0,-2).
    return dk::Vec2(length * std::cos(angle - 1.5707964f), length * std::sin(angle - 1.5707964f));
}

// The factor is 180/π.
float XJUtilities::radiansToDegrees(float radians) { return static_cast<float>(radians * 57.295779513082); }

// When lo is greater than hi, lo wins.
float XJUtilities::clamp(float value, float lo, float hi) { return std::max(lo, std::min(value, hi)); }

dk::Vec2 XJUtilities::addVisibleOrigin(const dk::Vec2& point) {
    const auto o = VisibleRect::getLeftBottom();
    return dk::Vec2(point.x + o.x, point.y + o.y);
}

dk::Vec2 XJUtilities::subtractVisibleOrigin(const dk::Vec2& point) {
    const auto o = VisibleRect::getLeftBottom();
    return dk::Vec2(point.x - o.x, point.y - o.y);
}

void XJUtilities::coverVisibleArea(dk::Node* node) {
    const dk::Director* director = dk::Director::getInstance();
    node->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    node->setPosition(director->getVisibleOrigin());
    node->setContentSize(director->getVisibleSize());
}

// The first corner is beside the rim and shifted by the visible origin; the second is measured in
// from the visible right-bottom corner.
std::vector<dk::Vec2> XJUtilities::defaultSpawnArea(const dk::Vec2& basket) {
    const auto rb = VisibleRect::getRightBottom();
    return {addVisibleOrigin(dk::Vec2(basket.x + kDefaultSpawnBesideRim, basket.y)),
            dk::Vec2(rb.x - kDefaultSpawnRightMargin, rb.y + kDefaultSpawnTop)};
}

// The node and every ancestor must be visible; null counts as visible.
bool XJUtilities::isVisibleInTree(const dk::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

// `p` must already be in the node's own coordinates, because it is tested against the content size
// starting from zero.
bool XJUtilities::isPointInside(const dk::Node* node, const dk::Vec2& p) {
    if (!node) return false;
    const auto& s = node->getContentSize();
    return p.x >= 0.0f && p.x <= s.width && p.y >= 0.0f && p.y <= s.height;
}

// Points are converted to meters by dividing by ptm. `!(ptm > 0)` also refuses NaN. The body keeps
// the default body definition; only its user data and fixture are set.
b2Body* XJUtilities::createSensorBody(const dk::Vec2& start, const dk::Vec2& end, std::uintptr_t userData,
                                      b2World* world, float ptm) {
    if (!world || !(ptm > 0.0f)) return nullptr;
    b2BodyDef bodyDef;
    bodyDef.userData.pointer = userData;
    b2Body* body = world->CreateBody(&bodyDef);
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(start.x / ptm, start.y / ptm), b2Vec2(end.x / ptm, end.y / ptm));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    fixture.friction = 0.2f;
    fixture.restitution = 0.0f;
    fixture.density = 0.0f;
    // As a sensor the edge reports contacts but pushes nothing away.
    fixture.isSensor = true;
    fixture.filter.categoryBits = 0x0032;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = userData;
    body->CreateFixture(&fixture);
    return body;
}

// Stores the body on the sensor even when it is null, so the sensor never keeps a stale body.
b2Body* XJUtilities::createSensorBody(XJWorldSensor& sensor, b2World* world, float ptm) {
    b2Body* body =
        createSensorBody(sensor.getStart(), sensor.getEnd(), sensor.getBodyUserData()->pointer(), world, ptm);
    sensor.setBody(body);
    return body;
}

// Checked in order, and the first field that is set decides the shape: a non-zero radius makes a
// circle, otherwise vertices make a polygon, otherwise a positive width makes a box. Scale is
// applied before the division by ptm. Any refusal returns null and logs why.
std::unique_ptr<b2Shape> XJUtilities::createShape(const XJShapeModel& shape, float ptm, float scale) {
    if (!(ptm > 0.0f)) return nullptr;
    std::string why;
    if (shape.radius != 0.0f) {
        const float r = shape.radius * scale / ptm;
        if (!XJShapeCheck::checkCircle(r, &why)) {
            dk::log("createShape: circle refused: %s", why.c_str());
            return nullptr;
        }
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = r;
        return circle;
    }
    if (!shape.vertices.empty()) {
        std::vector<b2Vec2> points;
        points.reserve(shape.vertices.size());
        for (const auto& v : shape.vertices) points.emplace_back(v.x * scale / ptm, v.y * scale / ptm);
        if (!XJShapeCheck::checkPolygon(points.data(), static_cast<int>(points.size()), &why)) {
            dk::log("createShape: polygon refused: %s", why.c_str());
            return nullptr;
        }
        auto polygon = std::make_unique<b2PolygonShape>();
        polygon->Set(points.data(), static_cast<int32>(points.size()));
        polygon->m_radius = 0.01f;
        return polygon;
    }
    if (shape.width > 0.0f) {
        const float hx = shape.width * 0.5f / ptm;
        const float hy = shape.height * 0.5f / ptm;
        // Each half-extent must be finite and larger than Box2D's linear slop.
        if (!(hx > b2_linearSlop) || !(hy > b2_linearSlop) || !std::isfinite(hx) || !std::isfinite(hy)) {
            dk::log("createShape: box refused");
            return nullptr;
        }
        auto box = std::make_unique<b2PolygonShape>();
        box->SetAsBox(hx, hy);
        return box;
    }
    return nullptr;
}

// Walks the tree with an explicit stack, the root included, and changes only nodes that are
// sprites. An unknown program name changes nothing.
void XJUtilities::setGLProgramRecursive(dk::Node* node, const std::string& programName) {
    if (!node) return;
    dk::GLProgram* program = dk::GLProgramCache::getInstance()->getGLProgram(programName);
    if (!program) return;
    std::vector<dk::Node*> pending{node};
    while (!pending.empty()) {
        dk::Node* n = pending.back();
        pending.pop_back();
        if (dynamic_cast<dk::Sprite*>(n)) n->setGLProgram(program);
        for (dk::Node* child : n->getChildren()) pending.push_back(child);
    }
}

// Formats each index from 0 to count-1 into the pattern, so "f%d" with count 3 asks for f0, f1 and
// f2. Frames missing from the cache are skipped, so the result can be shorter than count. Names
// longer than 99 characters are cut.
dk::Vector<dk::SpriteFrame*> XJUtilities::framesWithFormat(const char* format, int count) {
    dk::Vector<dk::SpriteFrame*> frames;
    if (!format) return frames;
    auto* cache = dk::SpriteFrameCache::getInstance();
    for (int i = 0; i < count; ++i) {
        char name[100];
        std::snprintf(name, sizeof name, format, i);
        if (dk::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.pushBack(frame);
    }
    return frames;
}

// Only the first match is replaced. An empty `from` matches at index 0, so `to` is put in front of
// the text.
std::string XJUtilities::replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) return text;
    std::string out = text;
    out.replace(at, from.size(), to);
    return out;
}

std::uint64_t XJUtilities::currentTimeSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

// Example: scale 1, frame 1280×480 at 240 dpi gives 240/160 = 1.5 < 2, so the answer is true. A
// content scale above 1 is never low resolution.
bool XJUtilities::isLowResolution(float contentScale, float frameWidth, float frameHeight, float dpi) {
    if (contentScale > 1.0f) return false;
    return frameWidth <= 1024.0f || (frameHeight <= 500.0f && dpi / 160.0f < 2.0f);
}

bool XJUtilities::isLowResDevice() {
    // Worked out on the first call and kept for the whole run.
    static const bool answer = [] {
        dk::Director* director = dk::Director::getInstance();
        const dk::GLView* view = director->getOpenGLView();
        // Without a view the visible size in points stands for the frame.
        const dk::Size frame = view ? view->getFrameSize() : VisibleRect::getRect().size;
        return isLowResolution(director->getContentScaleFactor(), frame.width, frame.height,
                               static_cast<float>(dk::Device::getDPI()));
    }();
    return answer;
}

bool XJUtilities::isConnected() {
    const auto& source = connectivitySource();
    // An injected source replaces the interface scan entirely.
    const bool up = source ? source() : networkInterfaceUp();
    std::printf("is connected: %d\n", up ? 1 : 0);
    std::fflush(stdout);
    return up;
}

void XJUtilities::setConnectivitySource(std::function<bool()> source) { connectivitySource() = std::move(source); }

bool XJUtilities::isOpenableURL(const std::string& url) { return dk::DesktopURLOpener::isOpenable(url); }

bool XJUtilities::openURL(const char* url) {
    if (!url) return false;
    return dk::DesktopURLOpener::open(url);
}

bool XJUtilities::openStorePage() {
    const auto url = dk::UserDefault::getInstance()->getStringForKey(kStorePageKey, "");
    if (url.empty()) {
        dk::log("openStorePage: no store address (setting \"%s\"); nothing opens", kStorePageKey);
        return false;
    }
    // Unlike isHttpsAddress, this check is case-sensitive.
    if (url.rfind("https://", 0) != 0) {
        dk::log("openStorePage: the store address is not an https address");
        return false;
    }
    return openURL(url.c_str());
}

bool XJUtilities::requestStoreReview() {
    // The desktop has no in-app rating prompt: the store page takes its place.
    return openStorePage();
}

bool XJUtilities::openFeedbackMail() {
    const auto address = dk::UserDefault::getInstance()->getStringForKey(kSupportMailKey, "");
    if (address.empty()) {
        dk::log("openFeedbackMail: no support address (setting \"%s\"); nothing opens", kSupportMailKey);
        return false;
    }
    // Refusing these characters keeps the setting from adding its own query or path to the mailto
    // address.
    if (address.find_first_of("?&#/ ") != std::string::npos) {
        dk::log("openFeedbackMail: the support address is not a plain mail address");
        return false;
    }
    // The whole address is escaped, so the subject's space becomes %20.
    return openURL(percentEscape("mailto:" + address + "?subject=Dunkora iOS&body=").c_str());
}

void XJUtilities::exitApplication() { dk::Director::getInstance()->end(); }

void XJUtilities::spriteFromURL(const std::string& url, const std::function<void(dk::Sprite*)>& callback) {
    // Without a scheme the text is a file path: the callback runs before this returns, with null
    // when the path is not allowed.
    if (url.find("://") == std::string::npos) {
        dk::Sprite* sprite = isLoadablePicturePath(url) ? dk::Sprite::create(url) : nullptr;
        if (callback) callback(sprite);
        return;
    }
    // Any scheme other than https answers null at once.
    if (!isHttpsAddress(url)) {
        if (callback) callback(nullptr);
        return;
    }
    XJNetworkUtils::getInstance()->loadImage(url, [callback](dk::Image* image) {
        dk::Sprite* sprite = nullptr;
        if (image != nullptr) {
            // The texture is built on the engine thread, where loadImage's answer arrives; a null
            // image or a failed texture gives the callback null.
            const auto texture = dk::RefPtr<dk::Texture2D>::adopt(new (std::nothrow) dk::Texture2D());
            if (texture && texture->initWithImage(image)) sprite = dk::Sprite::createWithTexture(texture);
        }
        if (callback) callback(sprite);
    });
}

void XJUtilities::runOnMainQueueAfter(std::function<void()> fn, unsigned ms) {
    static std::atomic<unsigned long long> counter{0};
    // Each call gets its own key, so two pending delays never cancel or replace each other; the
    // atomic counter allows calls from several threads.
    const std::string key = "runOnMainQueueAfter#" + std::to_string(counter++);
    const float delay = static_cast<float>(ms) / 1000.0f;
    scheduler()->runOnEngineThread([fn = std::move(fn), key, delay]() {
        // A zero delay runs within the hop to the engine thread instead of waiting for a timer.
        if (delay <= 0.0f) {
            if (fn) fn();
            return;
        }
        timeout(delay, key, fn);
    });
}

std::string XJUtilities::localize(const std::string& key, bool upperCase) {
    return XJLocalization::getInstance()->get(key, upperCase);
}

// Kind 2 means the CJK font and 1 the Latin one. It is read once, so after the first call it no
// longer follows the localization.
int XJUtilities::getFontKind() {
    static int kind = -1;
    if (kind < 0) kind = XJLocalization::getInstance()->get(XJTextKeys::ttf_chinese, false) == "1" ? 2 : 1;
    return kind;
}

std::string XJUtilities::getFontFile() { return getFontKind() == 2 ? kCJKFont : kLatinFont; }

std::string XJUtilities::getLabelFontFile() { return getFontKind() == 2 ? kCJKFont : kLatinFont; }
