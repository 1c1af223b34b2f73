// Arbitrary bytes as the settings store's file: an unreadable file is kept aside byte for byte and
// never written over; a readable one gives a store whose written file reads back the same.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/core/files/DefaultsStore.h"

namespace fs = std::filesystem;

namespace {

std::string s_folder;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/settings-store-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    s_folder = folder;
    // The lines about unreadable files would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = s_folder + "/UserDefault.json";
    for (const auto& entry : fs::directory_iterator(s_folder)) fs::remove(entry.path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string written;
    {
        dk::DefaultsStore store(path);
        store.setValue("kept", dk::Value(5));
        const bool saved = store.synchronize();
        // The file read, or the unreadable one under its dated name, with nothing else beside it.
        int others = 0;
        bool keptAside = false;
        for (const auto& entry : fs::directory_iterator(s_folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "UserDefault.json") continue;
            ++others;
            keptAside =
                keptAside || (name.rfind("UserDefault.json.unreadable-", 0) == 0 && readBytes(entry.path()) == bytes);
        }
        if (others > 1 || (others == 1 && !keptAside)) std::abort();
        if (!saved) std::abort();
        written = readBytes(path);
    }
    dk::DefaultsStore again(path);
    const dk::DefaultsStore::Entry* kept = again.find("kept");
    if (!kept || kept->isData || kept->value.asInt() != 5) std::abort();
    again.setValue("kept", dk::Value(5));
    if (!again.synchronize() || readBytes(path) != written) std::abort();
    return 0;
}
