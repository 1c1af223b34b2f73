#pragma once
// The social network's like dialog on the Linux desktop: a full-window overlay with a web view in
// which the player can like the game's page, telling its callback once whether the page ended up
// liked. The game draws the black backdrop (which takes the pointer) and the close button; the web
// view, with its spinner, runs in the helper program "dunkora-webview", started when the dialog is
// made, in a window of its own placed over the game's (see WebViewMessages.h). Each frame the dialog
// reads what the helper said, so GTK needs no thread in the game. Main thread only.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math/Rect.h"
#include "engine/scene/Node.h"
#include "varko/share/linux/WebViewMessages.h"

namespace dk {
class EventListenerTouchOneByOne;
class LayerColor;
class Sprite;
}  // namespace dk

namespace varko {

class LikeDialog : public dk::Node {
public:
    using Callback = std::function<void(bool liked)>;

    // The setting holding the network's base address (UserDefault.json, a string).
    static constexpr const char* kAddressKey = "socialNetworkAddress";
    static constexpr const char* kDefaultAddress = "https://www.facebook.com";
    static constexpr float kTransitionSeconds = 0.5f;
    static constexpr float kCheckDelaySeconds = 1.0f;
    static constexpr std::uint8_t kBackdropOpacity = 204;  // 0.8
    static constexpr int kZOrder = 1 << 20;

    // Sized to the director's visible rectangle; the close picture (optional, retained) becomes the
    // close button, centred on the web view's top-left corner. Starts the helper.
    static LikeDialog* create(Callback callback, dk::Sprite* closePicture = nullptr);
    ~LikeDialog() override;

    // Loads the network's authorisation page for the application into the web view and shows the
    // dialog over the running scene, flipping in from the left.
    void show(const std::string& applicationId, const std::string& redirect);
    // Calls the callback, once, with whether the page is liked, then flips the dialog out and
    // removes it from its parent.
    void dismiss();

    bool isLiked() const { return _liked; }
    bool isSpinnerRunning() const { return _spinnerRunning; }
    bool isCheckPending() const { return _checkIn >= 0.0f; }
    // Page events acted on (the three the dialog reads) and liked-checks answered, for checks.
    int pageEventsRead() const { return _pageEventsRead; }
    int checksAnswered() const { return _checksAnswered; }
    // The close button's rectangle in the dialog's space; empty without a close picture.
    dk::Rect closeButtonRect() const;
    // The helper's process id (and process group: WebKit's processes run in it too), -1 once it is
    // stopped or when it could not start.
    pid_t helperProcess() const { return _helper; }

    // Where the helper program lies; by default beside the running executable.
    static void setHelperPath(const std::string& path);
    static std::string helperPath();

    void update(float delta) override;

private:
    enum class Transition { Idle, In, Out };

    bool initWithCallback(Callback callback, dk::Sprite* closePicture);
    bool startHelper();
    void stopHelper();
    void send(std::uint8_t type, const std::string& body = {});
    // Reads and acts on what the helper said; false once the dialog is dismissed or the helper gone.
    void readHelper();
    void act(WebViewNote note);
    void stepTransition(float delta);
    void layOut();

    Callback _callback;
    bool _liked = false;
    bool _spinnerRunning = true;
    bool _dismissed = false;
    float _checkIn = -1.0f;
    Transition _transition = Transition::Idle;
    float _transitionTime = 0.0f;
    dk::Size _laidOutFor;
    dk::LayerColor* _backdrop = nullptr;
    dk::Sprite* _close = nullptr;
    dk::EventListenerTouchOneByOne* _touches = nullptr;
    bool _closeTouched = false;
    bool _loggedIgnored = false;
    int _pageEventsRead = 0;
    int _checksAnswered = 0;
    pid_t _helper = -1;
    int _socket = -1;
    WebViewFrameReader _reader;
};

}  // namespace varko
