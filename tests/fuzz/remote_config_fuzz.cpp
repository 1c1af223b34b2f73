// Arbitrary bytes as the local remote-configuration file: read whole or refused with the output
// untouched. Text with a NUL byte anywhere is refused.
#include <cstdlib>
#include <string>

#include "game/services/linux/RemoteConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RemoteConfigValues sentinel = {{"\x01sentinel", std::string("kept")}};
    RemoteConfigValues values = sentinel;
    if (!RemoteConfigFile::parse(text, values)) {
        if (values != sentinel) std::abort();
        return 0;
    }
    // A raw NUL byte is never part of JSON text, not even after the root.
    if (text.find('\0') != std::string::npos) std::abort();
    return 0;
}
