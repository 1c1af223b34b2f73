#pragma once
// Reads the picture of a share on Linux, on the background queue: a secure web address through the
// HTTP connection (10 s in all, 5 MiB at most, a 2xx answer), a resource name through the search
// paths, a file only when it lies inside the resource or writable folders. Whatever fails gives no
// picture, with a log line saying why.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "varko/share/SharePicture.h"
#include "varko/share/SharePictureSource.h"

namespace varko {

class SharePictureLoader {
public:
    static constexpr long kTimeoutSeconds = 10;
    static constexpr std::size_t kMaxBytes = 5u * 1024u * 1024u;

    // What the loader needs of the engine, taken on the main thread when the share starts.
    struct Context {
        std::vector<std::string> folders;  // absolute, symbolic links resolved: resources, writable
        std::string caFile;  // certificate authorities for https; empty: the system's
    };
    static Context currentContext();

    // Any thread but the main one may block here for up to kTimeoutSeconds.
    static std::shared_ptr<SharePicture> load(const std::string& source, const Context& context);
    // The file's bytes when its resolved path is inside one of the folders and it is no larger than
    // kMaxBytes; false otherwise.
    static bool readAllowedFile(const std::string& path, const Context& context, std::vector<unsigned char>& bytes);
};

}  // namespace varko
