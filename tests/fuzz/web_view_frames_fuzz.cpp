// Arbitrary bytes from the like dialog's web view helper: cut into frames by the reader in chunks of
// every size, each frame read as the game reads it. Frames are bounded, a broken stream stays broken
// and yields nothing more, and a whole frame re-framed reads back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "varko/share/linux/WebViewMessages.h"

using varko::WebViewFrameReader;
using varko::WebViewMessage;
using varko::WebViewMessages;
using varko::WebViewNote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the chunk size, as reads of a socket come in pieces.
    const std::size_t chunk = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t count = size - 1;
    WebViewFrameReader reader;
    for (std::size_t at = 0; at < count; at += chunk) {
        const bool wasBroken = reader.broken();
        if (reader.feed(bytes + at, std::min(chunk, count - at)) == wasBroken) std::abort();
        WebViewMessage message;
        while (reader.next(message)) {
            if (message.body.size() + 1 > WebViewMessages::kMaxFrame) std::abort();
            const WebViewNote note = WebViewMessages::noteOf(message);
            if (note == WebViewNote::Liked && message.body != "edge.create") std::abort();
            WebViewFrameReader again;
            const std::string framed = WebViewMessages::frame(message.type, message.body);
            again.feed(framed.data(), framed.size());
            WebViewMessage back;
            if (!again.next(back) || back.type != message.type || back.body != message.body) std::abort();
            varko::WebViewPlacement placement;
            if (WebViewMessages::readPlacement(message.body, placement) &&
                WebViewMessages::placementBody(placement) != message.body) {
                std::abort();
            }
        }
        if (reader.broken() && reader.next(message)) std::abort();
    }
    return 0;
}
