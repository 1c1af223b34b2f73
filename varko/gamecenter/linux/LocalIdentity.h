#pragma once
// Who the local player is on this machine: a random id kept in the settings store and a display
// name from the settings or the operating system.
#include <cstddef>
#include <string>
#include <string_view>

namespace varko::gamecenter {

// True for exactly 32 lowercase hexadecimal digits, the form of every drawn id.
bool isLocalPlayerID(std::string_view text);

// 16 bytes from the kernel's random source as 32 lowercase hexadecimal digits. On failure `id` is
// left empty and the errno value is returned; 0 on success.
int drawLocalPlayerID(std::string& id);

// The login name of the user running the process; empty when the system has none.
std::string operatingSystemUserName();

// Display text: bytes that are not UTF-8 and control characters (U+0000 to U+001F, U+007F to
// U+009F) removed, then cut after the last whole code point that fits in `maxBytes`.
std::string cleanAlias(std::string_view text, std::size_t maxBytes = 32);

}  // namespace varko::gamecenter
