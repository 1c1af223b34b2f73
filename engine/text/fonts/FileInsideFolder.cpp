/*
 * Opens a file read-only and keeps its descriptor only when the kernel's record of where that open
 * file lies, read through /proc/self/fd, is a regular file strictly below the given folder;
 * otherwise it records Missing, Unreadable or Outside and closes the descriptor. read then fills a
 * string from that same descriptor, so the file checked is the file read even if the path changes
 * afterwards. The destructor closes a kept descriptor.
 */
#include "engine/text/fonts/FileInsideFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <exception>

namespace dk {

namespace {

// Where the open file lies, as the kernel has it; empty when that cannot be told.
std::string locationOf(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink(link, buffer, sizeof buffer);
    // readlink adds no terminator and truncates silently, so a result that fills the whole buffer
    // may be cut short and counts as unknown.
    if (length <= 0 || std::size_t(length) >= sizeof buffer) return {};
    return std::string(buffer, std::size_t(length));
}

bool isInside(const std::string& location, const std::string& folder) {
    if (folder.empty() || location.empty() || location.front() != '/') return false;
    const std::string inside = folder.back() == '/' ? folder : folder + "/";
    // The added '/' keeps "/fonts2/a" from matching the folder "/fonts", and the strict length
    // check keeps the folder itself from matching.
    return location.size() > inside.size() && location.compare(0, inside.size(), inside) == 0;
}

}  // namespace

FileInsideFolder::FileInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty()) return;
    // Not blocking: a pipe put in the page's place must not stall the open.
    _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (_fd < 0) {
        _status = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
        return;
    }
    struct stat st;
    const std::string location = locationOf(_fd);
    if (::fstat(_fd, &st) != 0 || location.empty()) {
        _status = Status::Unreadable;
    } else if (!S_ISREG(st.st_mode) || !isInside(location, folder)) {
        _status = Status::Outside;
    } else {
        _status = Status::OK;
        return;
    }
    ::close(_fd);
    _fd = -1;
}

FileInsideFolder::~FileInsideFolder() {
    if (_fd >= 0) ::close(_fd);
}

bool FileInsideFolder::read(std::string& bytes) const {
    bytes.clear();
    struct stat st;
    if (_fd < 0 || ::fstat(_fd, &st) != 0 || st.st_size < 0) return false;
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::exception&) {  // too large to hold
        return false;
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        // pread leaves the file offset alone, so read can be repeated and still starts at byte 0.
        const ssize_t n = ::pread(_fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file shrank after fstat, so the result is cleared.
        if (n <= 0) break;
        got += std::size_t(n);
    }
    if (got == bytes.size()) return true;
    bytes.clear();
    return false;
}

}  // namespace dk
