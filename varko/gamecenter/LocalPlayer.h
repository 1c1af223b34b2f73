#pragma once
#include "varko/gamecenter/Player.h"

namespace varko::gamecenter {

// The player of this device. Signed out, only isAuthenticated is set (false); every other field
// stays empty or false.
struct LocalPlayer : Player {
    bool isAuthenticated = false;
    bool isUnderage = false;
};

}  // namespace varko::gamecenter
