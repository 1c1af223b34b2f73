// Arbitrary bytes as a language file: refused with the previous table kept, or read into a table
// whose every lookup answers a text or the key, upper-cased or not. Text with a NUL byte anywhere is
// refused.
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
    // A raw NUL byte is never part of JSON text, not even after the root.
    if (text.find('\0') != std::string::npos) std::abort();
    for (const char* key : {"kept", "Exit", "ttf_chinese", "a", ""}) {
        localization.get(key, false);
        localization.get(key, true);
    }
    // The first bytes as a key too.
    localization.get(text.substr(0, 16), true);
    return 0;
}
