// Arbitrary text through the base64 decoder: the output must fit the buffer the decoder promises.
#include <cstdlib>
#include <vector>

#include "engine/core/base/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    unsigned char* out = nullptr;
    const int32_t n = dk::base64DecodeToBuffer(data, static_cast<uint32_t>(size), &out);
    if (n > 0 && out == nullptr) std::abort();
    if (static_cast<size_t>(n) > size / 4 * 3 + 1) std::abort();
    std::free(out);

    // The plain decoder into an exactly sized buffer (heap, so overruns are caught).
    std::vector<unsigned char> exact(size / 4 * 3 + 1);
    uint32_t length = 0;
    dk::base64Decode(data, static_cast<uint32_t>(size), exact.data(), &length);
    if (length > exact.size()) std::abort();
    return 0;
}
