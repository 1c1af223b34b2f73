#pragma once
// Offers a text and an optional picture to other applications. The picture is read on the
// background queue; the platform's sheet is then shown on the main queue, and the callback runs
// there, at most once, when the sharing is over.
#include <cstdint>
#include <functional>
#include <string>

namespace varko {

class Share {
public:
    struct Message {
        std::string text;  // UTF-8
        // Where the picture comes from (see SharePictureSource); empty for none. A source that is
        // refused or cannot be read leaves the text to be shared alone.
        std::string image;
        std::string url;  // the caller's link; the sheet does not use it
    };
    struct Result {
        bool completed = false;  // the sharing was carried out
        std::string activityType;  // what carried it out; empty when nothing did
    };
    struct Error {
        std::int64_t code = 0;
        std::string message;
        bool isError() const { return code != 0 || !message.empty(); }
    };
    using Callback = std::function<void(const Result&, const Error&)>;

    // Returns at once; the callback may be empty.
    static void share(const Message& message, const Callback& callback);
};

}  // namespace varko
