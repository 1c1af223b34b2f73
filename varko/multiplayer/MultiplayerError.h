#pragma once
#include <cstdint>
#include <string>

namespace varko::multiplayer {

// The error value of every asynchronous answer. Only code 0 with an empty message is success: the
// loopback reports its own refusals as code 0 with a message.
struct MultiplayerError {
    std::int64_t code = 0;
    std::string message;

    bool isSuccess() const { return code == 0 && message.empty(); }
};

}  // namespace varko::multiplayer
