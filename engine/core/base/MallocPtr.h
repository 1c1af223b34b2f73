#pragma once
#include <cstdlib>
#include <memory>

namespace dk {

// Frees what malloc gave. The decoders hand their output to the caller that way (base64DecodeToBuffer,
// ZipUtils' inflate functions, FileUtils' zip reads); a caller holds it in a MallocPtr so that every
// way out of its scope frees it.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace dk
