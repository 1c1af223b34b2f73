#pragma once
// Which picture sources a share may read, and where each leads. Only these are read: secure web
// addresses, pictures among the game's resources, and files inside the resource or writable
// folders. Plain http, data addresses, photo-library addresses and files elsewhere are refused, so
// a source taken from a setting or a message cannot make the game fetch over an open channel or
// hand out a file of the player's.
#include <string>

namespace varko {

struct SharePictureSource {
    enum class Kind : int {
        none = 0,  // no picture asked for
        web = 1,  // location: the https address
        resource = 2,  // location: a name looked up through the resource search paths
        file = 3,  // location: an absolute path, still to be checked against the allowed folders
        refused = 4,  // reason says why
    };

    Kind kind = Kind::none;
    std::string location;
    std::string reason;

    // By the source's beginning: "https://" a web address; any other "http" plain http, refused;
    // "www/" a resource of that whole name; "file://" the absolute path after it (percent escapes
    // decoded, an optional "localhost" host); "data:" and "assets-library:" refused; "/" a path;
    // anything else a resource name. Names with ".." parts, NUL bytes or other hosts are refused.
    static SharePictureSource classify(const std::string& source);

    // True when `path` (absolute, symbolic links resolved) lies inside `folder` (absolute, resolved).
    static bool isInside(const std::string& path, const std::string& folder);
};

}  // namespace varko
