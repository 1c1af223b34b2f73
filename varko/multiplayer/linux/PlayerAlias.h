#pragma once
#include <cstddef>
#include <string>

namespace varko::multiplayer {

constexpr std::size_t kMaxAliasBytes = 32;

// The alias as the layer sends and shows it: valid UTF-8 only (invalid bytes dropped), without
// control characters (C0, DEL, C1, line and paragraph separators) or format characters (bidi
// controls, zero-width characters and the like), cut at a code-point boundary to at most kMaxAliasBytes bytes.
std::string cleanAlias(const std::string& alias);

}  // namespace varko::multiplayer
