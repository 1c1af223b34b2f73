#pragma once
// The game's small web client: tells the match-event service when an online search starts and ends,
// learns from its reply how long the player should expect to wait and whether a substitute opponent
// may stand in, and downloads pictures. Every answer comes back on the engine thread; nothing is
// retried. Engine thread only.
//
// The service's address is the setting "matchEventServiceAddress" (an https address without the
// path; empty by default, and then every match event fails at once and its defaults apply). The
// setting "httpsCertificateAuthorityFile" names a file of certificate authorities trusted instead of
// the system's for these requests (empty by default).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "game/match/model/XJMultiplayerRequest.h"

namespace dk {
class Image;
}

class XJNetworkUtils {
public:
    static constexpr const char* kServiceAddressKey = "matchEventServiceAddress";
    static constexpr const char* kCertificateAuthorityKey = "httpsCertificateAuthorityFile";
    static constexpr const char* kEventPath = "/v1/match/event";
    // The start event's answer if no reply has come by then, in seconds.
    static constexpr float kReplyWait = 5.0f;
    // Replies larger than this, or nested deeper, are not read.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;
    static constexpr int kMaxReplyDepth = 16;

    struct ExpectedTimeData {
        std::int32_t eta = -1;  // seconds; negative: no estimate
        bool allowBot = false;  // starts as the request's flag
        std::int32_t maxEta = 0;
        std::int32_t maxBotEta = 0;
        std::int32_t botEta = 0;
        std::int32_t minPlayers = 0;
        std::int32_t maxPlayers = 0;
    };

    // Why a search ended: 1 sends "play", 2 "bot", any other value "exit".
    enum Reason : int {
        REASON_EXIT = 0,
        REASON_PLAY = 1,
        REASON_BOT = 2,
    };

    static XJNetworkUtils* getInstance();

    // The platform player id when signed in, else "p" and the anonymous number of this run.
    std::string getPlayerId() const;
    std::uint64_t getAnonymousNumber() const { return anonymousNumber_; }

    // Posts a start event and calls `callback` exactly once: with the reply's values, or with the
    // defaults when the exchange fails or no usable reply has come within kReplyWait.
    void expectedTimeForMatch(const XJMultiplayerRequest& request,
                              const std::function<void(const ExpectedTimeData&)>& callback);
    // Posts an end event; its reply is never read.
    void endMatch(const XJMultiplayerRequest& request, Reason reason);
    // Downloads the address and calls `callback` once, on a later frame, with the decoded PNG, JPEG
    // or WebP picture (valid until the end of the frame unless retained) or null. The picture is
    // decoded off the engine thread (XJPictureDecoder).
    void loadImage(const std::string& url, const std::function<void(dk::Image*)>& callback);

    // The event's compact JSON text.
    std::string startEventBody(const XJMultiplayerRequest& request) const;
    std::string endEventBody(const XJMultiplayerRequest& request, Reason reason) const;
    // What a start event's reply yields: the reply counts only when the exchange succeeded with a 2xx
    // status and its body is a JSON object within the size and depth limits.
    static ExpectedTimeData readExpectedTime(bool succeeded, std::int64_t code, const std::vector<char>& body,
                                             bool requestAllowsBot);
    // A new image from a downloaded PNG, JPEG or WebP; null for anything else. Any thread.
    static dk::RefPtr<dk::Image> decodeImage(const std::vector<char>& body);

    XJNetworkUtils(const XJNetworkUtils&) = delete;
    XJNetworkUtils& operator=(const XJNetworkUtils&) = delete;

private:
    XJNetworkUtils();

    // The event address from the setting; empty unless the setting holds an https address.
    static std::string eventUrl();
    void post(const std::string& body, const std::function<void(bool, std::int64_t, const std::vector<char>&)>& done);

    std::uint64_t anonymousNumber_ = 0;
    std::uint64_t timerCounter_ = 0;
};
