#pragma once
// Hands a web or mail address to the desktop's opener (xdg-open) without a shell. The application
// facade's openURL and the game's utilities both go through it.
#include <string>

namespace dk {

class DesktopURLOpener {
public:
    // http://, https:// or mailto: (any case), no leading "-", no control characters or blanks.
    static bool isOpenable(const std::string& url);
    // Starts xdg-open with the address as its only argument and returns without waiting for it
    // (it is reaped when it ends); false when refused or not started. The first failure to start
    // it is logged, later ones are not.
    static bool open(const std::string& url);
};

}  // namespace dk
