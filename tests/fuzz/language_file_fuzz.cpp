// Arbitrary bytes as a language file: refused with the previous table kept, or read into a table
// whose every lookup answers a text or the key, upper-cased or not.
#include <cstdlib>
#include <string>

#include "game/match/support/XJLocalization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    XJLocalization localization;
    if (!localization.loadText(R"({"kept": "yes"})")) std::abort();
    if (!localization.loadText(text)) {
        if (localization.get("kept", false) != "yes") std::abort();
        return 0;
    }
    for (const char* key : {"kept", "Exit", "ttf_chinese", "a", ""}) {
        localization.get(key, false);
        localization.get(key, true);
    }
    // The first bytes as a key too.
    localization.get(text.substr(0, 16), true);
    return 0;
}
