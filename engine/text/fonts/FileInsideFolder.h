#pragma once
// A file opened for reading only when the file the kernel opened lies in a given folder or below
// it. Where the file lies is asked of the open file itself, after every link and ".." of its path
// has been followed as the kernel followed them, not read from the path's text; the bytes then come
// from that same open file, so nothing that changes on disk after the check can put another
// file's bytes in their place. Linux only (the location comes from /proc/self/fd).

#include <string>

namespace dk {

class FileInsideFolder {
public:
    enum class Status {
        OK,
        Missing,  // no such file, or the path is empty
        Outside,  // it opened, but lies outside the folder, or is not a plain file
        Unreadable,  // it could not be opened, or where it lies cannot be told
    };

    // `folder` is a resolved path (no links, "." or ".."); an empty folder holds nothing.
    FileInsideFolder(const std::string& path, const std::string& folder);
    ~FileInsideFolder();
    FileInsideFolder(const FileInsideFolder&) = delete;
    FileInsideFolder& operator=(const FileInsideFolder&) = delete;

    Status status() const { return _status; }
    bool isOpen() const { return _fd >= 0; }
    // The whole file, from the file that was checked; false when it is not open or not read whole.
    bool read(std::string& bytes) const;

private:
    int _fd = -1;
    Status _status = Status::Missing;
};

}  // namespace dk
