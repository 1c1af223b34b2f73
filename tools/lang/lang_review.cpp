// Prints one text key across the twelve language files, for review:
//   lang_review KEY [FOLDER]
// FOLDER defaults to the language sources of the repository. Exits with 1 when a file has no text
// for the key, 2 on a usage error.
#include "tools/lang/LangTable.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s KEY [FOLDER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argc == 3 ? argv[2] : DK_LANG_SOURCE_DIR;
    const auto entries = langtable::lookUpAll(dir, argv[1]);
    std::fputs(langtable::format(argv[1], entries).c_str(), stdout);
    for (const auto& e : entries)
        if (!e.problem.empty()) return 1;
    return 0;
}
