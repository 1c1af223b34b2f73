#pragma once
// What the game and its web view helper (the program "dunkora-webview", which keeps WebKitGTK out of
// the game's process) say to each other over their socket: frames of a 4-byte big-endian length and
// that many bytes, a type byte and its body. The game reads the helper's frames as outside bytes:
// bounded, and a stream it cannot read is given up as a whole.
#include <cstddef>
#include <cstdint>
#include <string>

namespace varko {

struct WebViewMessage {
    std::uint8_t type = 0;
    std::string body;
};

// The window the helper opens: over the game's X11 window when `gameWindow` is not 0 (its client
// area is the dialog), else for a dialog at `x, y` of the screen with the size `width x height`
// (no X11 window: a Wayland session, where the compositor places windows, or an offscreen game);
// the size of the game's round close button, whose quarter over the view is left as a hole, in
// ten-thousandths of the dialog's size.
struct WebViewPlacement {
    std::uint32_t gameWindow = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t holeWidth = 0;
    std::uint32_t holeHeight = 0;
};

// What the game makes of one frame of the helper.
enum class WebViewNote {
    Liked,  // the page said "edge.create"
    Unliked,  // "edge.remove"
    Rendered,  // "xfbml.render"
    Ignored,  // any other page event: not acted on
    Loaded,  // a load finished
    Failed,  // a load failed
    LooksLiked,
    LooksNotLiked,
    Broken,  // a frame the game does not know: the helper is given up
};

class WebViewMessages {
public:
    static constexpr std::size_t kMaxFrame = 4096;
    // Longer page event names are cut here by the helper and ignored by the game.
    static constexpr std::size_t kMaxEventName = 64;

    // Game to helper.
    static constexpr std::uint8_t kOpen = 1;  // body: the placement
    static constexpr std::uint8_t kLoad = 2;  // body: the address
    static constexpr std::uint8_t kCheck = 3;
    static constexpr std::uint8_t kShowWindow = 4;
    static constexpr std::uint8_t kHideWindow = 5;
    static constexpr std::uint8_t kStopSpinner = 6;
    // Helper to game.
    static constexpr std::uint8_t kEvent = 16;  // body: the text after "event:", at most kMaxEventName + 1 bytes
    static constexpr std::uint8_t kLoaded = 17;
    static constexpr std::uint8_t kFailed = 18;
    static constexpr std::uint8_t kChecked = 19;  // body: one byte, 1 when the page looks liked

    // The frame's bytes; a body longer than kMaxFrame - 1 is cut.
    static std::string frame(std::uint8_t type, const std::string& body = {});

    static std::string placementBody(const WebViewPlacement& placement);
    static bool readPlacement(const std::string& body, WebViewPlacement& placement);

    static WebViewNote noteOf(const WebViewMessage& message);
};

// Cuts a byte stream into frames.
class WebViewFrameReader {
public:
    // False once the stream is broken: a frame of length 0 or above kMaxFrame. Nothing more is read
    // from a broken stream.
    bool feed(const char* bytes, std::size_t count);
    // The next whole frame; false when none is waiting.
    bool next(WebViewMessage& message);
    bool broken() const { return _broken; }

private:
    std::string _buffer;
    std::size_t _start = 0;
    bool _broken = false;
};

}  // namespace varko
