#pragma once
#include <utility>

#include "varko/share/linux/ShareSheetLinux.h"

namespace dk::test {

// The desktop share sheet's notice for one test: whatever it installs (itself, or the code under test)
// is uninstalled when it goes, on every path out of the test, so no notice outlives what it captured
// or shows its line in a later test.
class ScopedShareNotice {
public:
    ScopedShareNotice() = default;
    explicit ScopedShareNotice(varko::ShareSheetLinux::Notice notice) { set(std::move(notice)); }
    ~ScopedShareNotice() { varko::ShareSheetLinux::setNotice(nullptr); }
    ScopedShareNotice(const ScopedShareNotice&) = delete;
    ScopedShareNotice& operator=(const ScopedShareNotice&) = delete;

    static void set(varko::ShareSheetLinux::Notice notice) { varko::ShareSheetLinux::setNotice(std::move(notice)); }
};

}  // namespace dk::test
