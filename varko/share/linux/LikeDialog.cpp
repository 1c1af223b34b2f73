#include "varko/share/linux/LikeDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/core/files/UserDefault.h"
#include "engine/platform/GLView.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "varko/share/LikeDialogAddress.h"
#include "varko/share/linux/HelperReaper.h"

// Last: Xlib's macros (None, Bool, Status...) would break the headers above.
#include <SDL.h>
#include <SDL_syswm.h>

extern char** environ;

namespace varko {

namespace {

constexpr float kPi = 3.14159265f;
// Reads of the helper's socket a frame: a page cannot make the game spend its frame reading.
constexpr int kMaxReadsPerFrame = 16;
// A page event the game does not read is logged this far at most.
constexpr std::size_t kLoggedEventBytes = 32;

std::string& helperPathSetting() {
    static std::string path;
    return path;
}

// Printable ASCII only, cut: what a page sends is not written to the log as it came.
std::string loggable(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kLoggedEventBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    if (text.size() > kLoggedEventBytes) out += "...";
    return out;
}

}  // namespace

void LikeDialog::setHelperPath(const std::string& path) { helperPathSetting() = path; }

std::string LikeDialog::helperPath() {
    if (!helperPathSetting().empty()) return helperPathSetting();
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "dunkora-webview";
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    return dir + "dunkora-webview";
}

LikeDialog* LikeDialog::create(Callback callback, dk::Sprite* closePicture) {
    auto* dialog = new LikeDialog();
    if (!dialog->initWithCallback(std::move(callback), closePicture)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool LikeDialog::initWithCallback(Callback callback, dk::Sprite* closePicture) {
    if (!Node::init()) return false;
    _callback = std::move(callback);
    setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    _backdrop = dk::LayerColor::create(dk::Color4B(0, 0, 0, kBackdropOpacity), 0, 0);
    addChild(_backdrop, 0);
    if (closePicture != nullptr) {
        _close = closePicture;
        addChild(_close, 1);
    }
    layOut();

    // The backdrop takes every touch while the dialog is up; the close button acts on touch-up
    // inside it, as a button does.
    _touches = dk::EventListenerTouchOneByOne::create();
    _touches->retain();
    _touches->setSwallowTouches(true);
    _touches->onTouchBegan = [this](dk::Touch* touch, dk::Event*) {
        _closeTouched = closeButtonRect().containsPoint(convertTouchToNodeSpace(touch));
        return true;
    };
    _touches->onTouchEnded = [this](dk::Touch* touch, dk::Event*) {
        if (_closeTouched && closeButtonRect().containsPoint(convertTouchToNodeSpace(touch))) dismiss();
        _closeTouched = false;
    };
    _touches->onTouchCancelled = [this](dk::Touch*, dk::Event*) { _closeTouched = false; };
    dk::Director::getInstance()->getEventDispatcher()->addListenerForNode(_touches, this);

    if (!startHelper()) dk::log("LikeDialog: the web view helper %s could not be started", helperPath().c_str());
    scheduleUpdate();
    return true;
}

LikeDialog::~LikeDialog() {
    // Nothing the helper says reaches the callback from here on: the socket closes with it.
    _callback = nullptr;
    stopHelper();
    if (_touches != nullptr) {
        dk::Director::getInstance()->getEventDispatcher()->removeEventListener(_touches);
        _touches->release();
    }
    unscheduleUpdate();
}

dk::Rect LikeDialog::closeButtonRect() const {
    if (_close == nullptr) return {};
    const dk::Size size = _close->getContentSize();
    const float w = size.width * _close->getScaleX();
    const float h = size.height * _close->getScaleY();
    const dk::Vec2 centre = _close->getPosition();
    return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void LikeDialog::layOut() {
    dk::Director* director = dk::Director::getInstance();
    const dk::Size size = director->getVisibleSize();
    const dk::Vec2 origin = director->getVisibleOrigin();
    _laidOutFor = size;
    setContentSize(size);
    setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
    _backdrop->setContentSize(size);
    // On the web view's top-left corner: the view is inset 5 % on each side.
    if (_close != nullptr) _close->setPosition(size.width * 0.05f, size.height * 0.95f);
}

bool LikeDialog::startHelper() {
    WebViewPlacement placement;
    bool x11 = false;
    dk::GLView* view = dk::Director::getInstance()->getOpenGLView();
    if (view != nullptr) {
        const dk::Size frame = view->getFrameSize();
        placement.width = static_cast<std::int32_t>(std::lround(frame.width));
        placement.height = static_cast<std::int32_t>(std::lround(frame.height));
        if (auto* window = static_cast<SDL_Window*>(view->getEAGLView())) {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
                placement.gameWindow = static_cast<std::uint32_t>(info.info.x11.window);
                x11 = true;
            }
        }
    }
    if (placement.width <= 0 || placement.height <= 0) {
        placement.width = 1280;
        placement.height = 720;
    }
    const dk::Size size = getContentSize();
    if (_close != nullptr && size.width > 0 && size.height > 0) {
        const dk::Rect button = closeButtonRect();
        placement.holeWidth =
            static_cast<std::uint32_t>(std::lround(std::min(1.0f, button.size.width / size.width) * 10000));
        placement.holeHeight =
            static_cast<std::uint32_t>(std::lround(std::min(1.0f, button.size.height / size.height) * 10000));
    }

    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    // The helper finds its end as descriptor 3; dup2 onto itself would keep close-on-exec.
    int childEnd = pair[1];
    if (childEnd == 3) {
        childEnd = fcntl(pair[1], F_DUPFD_CLOEXEC, 4);
        close(pair[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, 3);
    const std::string path = helperPath();
    std::string fd = "3";
    std::string backend = x11 ? "x11" : "any";
    char* argv[] = {const_cast<char*>(path.c_str()), fd.data(), backend.data(), nullptr};
    // A process group of its own: WebKit's processes, which the helper starts, end with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(childEnd);
    if (spawned != 0) {
        close(pair[0]);
        return false;
    }
    _helper = pid;
    _socket = pair[0];
    fcntl(_socket, F_SETFL, fcntl(_socket, F_GETFL) | O_NONBLOCK);
    send(WebViewMessages::kOpen, WebViewMessages::placementBody(placement));
    return true;
}

void LikeDialog::stopHelper() {
    if (_socket >= 0) {
        close(_socket);
        _socket = -1;
    }
    if (_helper > 0) {
        // The helper quits when its socket closes; the reaper also ends one that is busy loading,
        // or stuck, with the web processes WebKit started for it, and no frame waits for it.
        HelperReaper::end(_helper);
        _helper = -1;
    }
}

void LikeDialog::send(std::uint8_t type, const std::string& body) {
    if (_socket < 0) return;
    const std::string bytes = WebViewMessages::frame(type, body);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The helper is gone or stuck; the next read finds out and dismisses.
            dk::log("LikeDialog: the web view helper does not take messages");
            stopHelper();
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

void LikeDialog::show(const std::string& applicationId, const std::string& redirect) {
    std::string base = dk::UserDefault::getInstance()->getStringForKey(kAddressKey, kDefaultAddress);
    if (base.empty()) base = kDefaultAddress;
    send(WebViewMessages::kLoad, LikeDialogAddress::build(base, applicationId, redirect));
    _dismissed = false;
    if (getParent() == nullptr) {
        dk::Scene* scene = dk::Director::getInstance()->getRunningScene();
        if (scene == nullptr) {
            dk::log("LikeDialog: no running scene to show the dialog on");
            return;
        }
        scene->addChild(this, kZOrder);
    }
    _transition = Transition::In;
    _transitionTime = 0.0f;
    setScaleX(0.0f);
}

void LikeDialog::dismiss() {
    // The callback may release the dialog's last other reference.
    dk::RefPtr<LikeDialog> keep(this);
    if (_callback) {
        Callback callback = std::move(_callback);
        _callback = nullptr;
        callback(_liked);
    }
    if (_dismissed) return;
    _dismissed = true;
    _checkIn = -1.0f;
    send(WebViewMessages::kHideWindow);
    if (getParent() != nullptr) {
        _transition = Transition::Out;
        _transitionTime = 0.0f;
    }
}

void LikeDialog::stepTransition(float delta) {
    if (_transition == Transition::Idle) return;
    _transitionTime = std::min(kTransitionSeconds, _transitionTime + delta);
    const float progress = _transitionTime / kTransitionSeconds;
    // Turning about its vertical axis, seen straight on: its width goes as the angle's cosine.
    const float angle = (_transition == Transition::In ? 1.0f - progress : progress) * kPi / 2;
    setScaleX(std::cos(angle));
    if (progress < 1.0f) return;
    const Transition ended = _transition;
    _transition = Transition::Idle;
    if (ended == Transition::In) {
        setScaleX(1.0f);
        send(WebViewMessages::kShowWindow);
        return;
    }
    // Kept to the end of the frame: this may be the parent's last reference.
    retain();
    removeFromParent();
    autorelease();
}

void LikeDialog::update(float delta) {
    if (!dk::Director::getInstance()->getVisibleSize().equals(_laidOutFor)) layOut();
    if (!_dismissed) readHelper();
    if (!_dismissed && _checkIn >= 0.0f) {
        _checkIn -= delta;
        if (_checkIn <= 0.0f) {
            _checkIn = -1.0f;
            send(WebViewMessages::kCheck);
        }
    }
    stepTransition(delta);
}

void LikeDialog::readHelper() {
    if (_socket < 0) {
        act(WebViewNote::Failed);
        return;
    }
    for (int i = 0; i < kMaxReadsPerFrame; ++i) {
        char bytes[4096];
        const ssize_t n = ::recv(_socket, bytes, sizeof bytes, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0 || !_reader.feed(bytes, static_cast<std::size_t>(n))) {
            dk::log("LikeDialog: the web view helper ended");
            stopHelper();
            act(WebViewNote::Failed);
            return;
        }
        WebViewMessage message;
        while (!_dismissed && _reader.next(message)) {
            const WebViewNote note = WebViewMessages::noteOf(message);
            // Once a dialog: a page repeating events cannot fill the log.
            if (note == WebViewNote::Ignored && !_loggedIgnored) {
                _loggedIgnored = true;
                dk::log("LikeDialog: page event not read: %s", loggable(message.body).c_str());
            }
            act(note);
        }
        if (_reader.broken()) act(WebViewNote::Broken);
        if (_dismissed) return;
    }
}

void LikeDialog::act(WebViewNote note) {
    if (note == WebViewNote::Liked || note == WebViewNote::Unliked || note == WebViewNote::Rendered) ++_pageEventsRead;
    if (note == WebViewNote::LooksLiked || note == WebViewNote::LooksNotLiked) ++_checksAnswered;
    switch (note) {
        case WebViewNote::Liked:
            _liked = true;
            break;
        case WebViewNote::Unliked:
            _liked = false;
            break;
        case WebViewNote::Rendered:
            if (_spinnerRunning) send(WebViewMessages::kStopSpinner);
            _spinnerRunning = false;
            // One check at a time: a second render while one waits adds nothing to it.
            if (_checkIn < 0.0f) _checkIn = kCheckDelaySeconds;
            break;
        case WebViewNote::Loaded:
            if (_spinnerRunning) send(WebViewMessages::kStopSpinner);
            _spinnerRunning = false;
            break;
        case WebViewNote::LooksLiked:
            _liked = true;
            dismiss();
            break;
        case WebViewNote::Broken:
            dk::log("LikeDialog: the web view helper sent what the game cannot read");
            stopHelper();
            dismiss();
            break;
        case WebViewNote::Failed:
            dismiss();
            break;
        case WebViewNote::Ignored:
        case WebViewNote::LooksNotLiked:
            break;
    }
}

}  // namespace varko
