// Arbitrary bytes through the zlib/gzip unpacker: it must fail cleanly or return a buffer it owns.
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ZipUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* out = nullptr;
    // A small first buffer so that the growth path runs on small inputs too.
    const ssize_t n = dk::ZipUtils::inflateMemoryWithHint(data, size, &out, 64);
    if (n > 0) {
        // Touch every byte so the sanitizers see reads past what was written.
        volatile uint8_t sum = 0;
        for (ssize_t i = 0; i < n; ++i) sum = sum + out[i];
    } else if (out != nullptr) {
        std::abort();
    }
    std::free(out);
    return 0;
}
