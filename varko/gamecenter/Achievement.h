#pragma once
#include <string>

namespace varko::gamecenter {

// The local player's progress in one achievement; a plain value.
struct Achievement {
    std::string identifier;
    double percentComplete = 0.0;  // 0 to 100
    double lastReportedDate = 0.0;  // seconds since 1970; 0 when unknown
};

}  // namespace varko::gamecenter
