#pragma once
// The local remote-configuration file: one JSON object whose members are booleans, integers or
// strings.
#include <string>

#include "game/services/AnalyticsClient.h"

class RemoteConfigFile {
public:
    // Larger files are refused unread.
    static constexpr std::size_t kMaxSize = 64 * 1024;

    // True when the text is one JSON object in valid UTF-8 within the size limit: `out` then holds
    // its boolean, integer and string members (others are skipped; a repeated name keeps its last
    // value). Otherwise false and `out` is left as it was.
    static bool parse(const std::string& text, RemoteConfigValues& out);
};
