// Arbitrary bytes as a field list file ("fields/main_fields.json" and its like) read into a list
// that already holds an item: the item stays first and unchanged, and every item added has a
// finite negative gravity.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "game/match/model/XJGameItemCatalog.h"

namespace {

std::string s_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/match-catalogue-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    s_file = std::string(folder) + "/fields.json";
    // The lines naming skipped items would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto kept = XJGameItemField::create("kept", "classic", "kept.png", false);
    kept->field.gravity = -1.0f;
    kept->field.fileName = "kept.json";
    XJGameItemCatalog::Fields list{kept};
    XJGameItemCatalog::parseFields(s_file, list);
    if (list.empty() || list.front() != kept || kept->field.gravity != -1.0f || kept->field.fileName != "kept.json")
        std::abort();
    for (const auto& item : list) {
        if (!item || !std::isfinite(item->field.gravity) || !(item->field.gravity < 0.0f)) std::abort();
    }
    return 0;
}
