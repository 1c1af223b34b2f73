// Arbitrary text through the stored string-array reader: refused with the output untouched, or
// strings that write and read back unchanged.
#include <cstdlib>
#include <string>
#include <vector>

#include "varko/utils/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> sentinel = {"kept"};
    std::vector<std::string> out = sentinel;
    if (!varko::jsonToStringVector(text, out)) {
        if (out != sentinel) std::abort();
        return 0;
    }
    std::vector<std::string> back;
    if (!varko::jsonToStringVector(varko::stringVectorToJson(out), back) || back != out) std::abort();
    return 0;
}
