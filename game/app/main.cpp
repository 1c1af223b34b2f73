#include <cstdio>

// The application shell replaces this once it exists; until then the executable only says which
// engine it carries.
int main() {
    std::printf("Dunkora (engine %s)\n", DK_VERSION_TEXT);
    return 0;
}
