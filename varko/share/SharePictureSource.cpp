/*
 * Sorts a share's picture source into a kind and location by how it begins, refusing malformed
 * sources and paths that could leave their folder, and tests textually whether a resolved path
 * lies inside a folder. classify is the entry point, and path() applies the same checks to
 * resource names and file paths.
 */
#include "varko/share/SharePictureSource.h"

#include <cctype>

namespace varko {

namespace {

// Compares byte by byte with ASCII case folded; a text shorter than the prefix fails.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// False for a broken escape.
bool percentDecode(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two hex digits after the percent, so "%4" or a trailing "%" fails, while
        // "%41" at the very end passes (i + 2 = 2 < 3).
        if (i + 2 >= text.size()) return false;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // The decoded byte may be NUL or a dot, and path() checks the decoded text, so "%2e%2e"
        // becomes ".." and is refused there.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

bool hasParentPart(const std::string& path) {
    std::size_t start = 0;
    // Visits every slash-separated part, including the empty one after a trailing slash; only a
    // whole part equal to ".." counts, so "a/../b" is true and "a..b" false.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

SharePictureSource refuse(const std::string& reason) {
    SharePictureSource source;
    source.kind = SharePictureSource::Kind::refused;
    source.reason = reason;
    return source;
}

SharePictureSource path(SharePictureSource::Kind kind, const std::string& location) {
    if (location.empty() || location.find('\0') != std::string::npos || hasParentPart(location)) {
        return refuse("the path is empty or leaves its folder");
    }
    SharePictureSource source;
    source.kind = kind;
    source.location = location;
    return source;
}

}  // namespace

SharePictureSource SharePictureSource::classify(const std::string& source) {
    if (source.empty()) return SharePictureSource();
    if (startsWithNoCase(source, "https://")) {
        if (source.size() == 8 || source.find_first_of(" \t\r\n") != std::string::npos ||
            source.find('\0') != std::string::npos) {
            return refuse("not a web address");
        }
        SharePictureSource web;
        web.kind = Kind::web;
        web.location = source;
        return web;
    }
    if (startsWithNoCase(source, "http")) return refuse("only secure web addresses are read");
    if (source.compare(0, 4, "www/") == 0) return path(Kind::resource, source);
    if (startsWithNoCase(source, "file://")) {
        std::string rest = source.substr(7);
        if (startsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
        if (rest.empty() || rest.front() != '/') return refuse("a file address names another host");
        std::string decoded;
        if (!percentDecode(rest, decoded)) return refuse("a broken escape in the file address");
        return path(Kind::file, decoded);
    }
    if (startsWithNoCase(source, "data:")) return refuse("data addresses are not read");
    if (startsWithNoCase(source, "assets-library:")) return refuse("photo-library addresses are not read");
    if (source.front() == '/') return path(Kind::file, source);
    return path(Kind::resource, source);
}

bool SharePictureSource::isInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty() || folder.front() != '/') return false;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root == "/") return path.front() == '/';
    // A prefix test ending at a slash: "/games/a" is inside "/games", while "/gamesx/a" and
    // "/games" itself are not.
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

}  // namespace varko
