#pragma once
// The social network service as far as sharing goes: the completion waiting for the outcome of the
// share in progress (empty when none is). Main thread only.
#include <functional>

namespace varko {

class SocialService {
public:
    std::function<void(bool)> shareCallback;
};

}  // namespace varko
