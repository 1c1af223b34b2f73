#pragma once

#include <string>

namespace dk {

// The per-user folders of the game, after the XDG base-directory rules: $XDG_DATA_HOME/dunkora and
// $XDG_CACHE_HOME/dunkora, with ~/.local/share and ~/.cache when the variable is unset or not an
// absolute path. Both are returned without a trailing '/'; empty when no home folder is known.
std::string userDataFolder();
std::string userCachesFolder();

// The game's private temporary folder, without a trailing '/': $XDG_RUNTIME_DIR/dunkora when that
// variable holds an absolute path (created 0700 when missing), else a fresh 0700 folder made under
// /tmp on the first call and kept for the rest of the process. Empty when neither can be made.
std::string userTemporaryFolder();

// Creates the folder and its missing parents with mode 0700; true when it exists afterwards.
bool createPrivateFolder(const std::string& path);

}  // namespace dk
