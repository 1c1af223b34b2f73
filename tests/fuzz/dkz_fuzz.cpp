// Arbitrary bytes behind a plain or enciphered DKZ header, zlib or zstd: failure must leave no buffer
// behind, success must hand back exactly the promised number of initialised bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/base/ZipUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool keyed = [] {
        dk::ZipUtils::setDKZKey(0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u);
        return true;
    }();
    (void)keyed;
    // Give most inputs a valid signature so the fuzzer spends its time past the first check.
    std::vector<uint8_t> container(data, data + size);
    if (size >= 1 && container.size() >= 16 && (data[0] & 1)) {
        container[0] = 'D';
        container[1] = 'K';
        container[2] = 'Z';
        container[3] = (data[0] & 2) ? 'p' : '!';
        // Either codec: zlib, or zstd (whose frame header then starts at byte 16).
        container[4] = 0;
        container[5] = (data[0] & 4) ? static_cast<uint8_t>(dk::kDKZZstd) : 0;
        if ((data[0] & 4) && container.size() >= 20) {
            const uint8_t magic[4] = {0x28, 0xB5, 0x2F, 0xFD};
            std::memcpy(container.data() + 16, magic, 4);
        }
    }
    uint8_t* out = nullptr;
    const int n = dk::ZipUtils::inflateDKZBuffer(container.data(), container.size(), &out);
    if (n < 0 && out != nullptr) std::abort();
    if (n >= 0) {
        volatile uint8_t sum = 0;
        for (int i = 0; i < n; ++i) sum = sum + out[i];
    }
    std::free(out);
    return 0;
}
