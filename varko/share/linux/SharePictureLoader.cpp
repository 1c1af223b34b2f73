/*
 * Loads a share's picture as a decoded SharePicture, reading only https addresses and files under
 * the game's folders. currentContext gathers those folders, resolved, and the certificate file
 * from the engine; load classifies the source, fetches the bytes over HTTPS or from an allowed
 * file, and decodes them. Every failure logs and returns null, so the text is shared alone.
 */
#include "varko/share/linux/SharePictureLoader.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/network/linux/HttpConnection.h"
#include "engine/platform/linux/FileUtilsLinux.h"

namespace varko {

namespace {

// The path with every symbolic link and "." or ".." resolved; empty when it does not exist.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    // realpath fails for a missing path, and the empty result is read by callers as not found.
    if (::realpath(path.c_str(), buffer) == nullptr) return {};
    return buffer;
}

void addFolder(std::vector<std::string>& folders, const std::string& path) {
    // Resolving first means two spellings of one folder are kept once and a missing folder not at
    // all.
    const std::string real = resolved(path);
    if (real.empty()) return;
    for (const std::string& known : folders) {
        if (known == real) return;
    }
    folders.push_back(real);
}

bool readWeb(const std::string& url, const std::string& caFile, std::vector<unsigned char>& bytes) {
    dk::network::HttpConnection connection;
    connection.method = "GET";
    connection.url = url;
    connection.httpsOnly = true;
    // All three timeouts and the byte cap come from SharePictureLoader; the CA file is the one
    // carried in the context.
    connection.connectTimeoutSeconds = SharePictureLoader::kTimeoutSeconds;
    connection.readTimeoutSeconds = SharePictureLoader::kTimeoutSeconds;
    connection.totalTimeoutSeconds = SharePictureLoader::kTimeoutSeconds;
    connection.maxResponseBytes = SharePictureLoader::kMaxBytes;
    connection.caFile = caFile;
    connection.perform();
    if (connection.connectionFailed) {
        dk::log("share: the picture could not be fetched: %s", connection.errorText.c_str());
        return false;
    }
    // Only a 2xx answer is taken; a redirect or error page is not passed on to decoding.
    if (connection.statusCode < 200 || connection.statusCode > 299) {
        dk::log("share: the picture's address answered %ld", connection.statusCode);
        return false;
    }
    // Checked here as well, so a body larger than kMaxBytes is never returned.
    if (connection.responseData.size() > SharePictureLoader::kMaxBytes) return false;
    bytes.assign(connection.responseData.begin(), connection.responseData.end());
    return true;
}

}  // namespace

SharePictureLoader::Context SharePictureLoader::currentContext() {
    Context context;
    if (dk::FileUtils* files = dk::FileUtils::getInstance()) {
        std::string bundle;
        if (auto* linuxFiles = dynamic_cast<dk::FileUtilsLinux*>(files)) bundle = linuxFiles->getBundlePath();
        // The bundle folder holds the program beside its res/ tree: only the resource folders
        // below it count, never the bundle folder itself.
        const std::string bundleReal = bundle.empty() ? std::string() : resolved(bundle);
        // A relative search path is joined to the bundle folder and dropped when there is none;
        // one resolving to the bundle folder itself is skipped, keeping the program beside res/
        // out of reach.
        for (const std::string& path : files->getSearchPaths()) {
            if (path.empty()) continue;
            const std::string full =
                path.front() == '/' ? path : (bundle.empty() ? std::string() : bundle + "/" + path);
            if (full.empty() || (!bundleReal.empty() && resolved(full) == bundleReal)) continue;
            addFolder(context.folders, full);
        }
        addFolder(context.folders, files->getWritablePath());
    }
    if (dk::network::HttpClient* client = dk::network::HttpClient::getInstance()) {
        context.caFile = client->getCertificateFileName();
    }
    return context;
}

bool SharePictureLoader::readAllowedFile(const std::string& path, const Context& context,
                                         std::vector<unsigned char>& bytes) {
    // The resolved path is checked and then read, so a symbolic link is judged by where it leads.
    const std::string real = resolved(path);
    if (real.empty()) return false;
    bool allowed = false;
    // Allowed when inside any one folder; with no folders, no file is allowed.
    for (const std::string& folder : context.folders) allowed = allowed || SharePictureSource::isInside(real, folder);
    if (!allowed) {
        dk::log("share: %s lies outside the game's folders; shared without a picture", path.c_str());
        return false;
    }
    std::ifstream in(real, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // An empty file, or one over kMaxBytes, is refused before any memory is sized for it.
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxBytes) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    // A short read fails rather than returning a buffer with unread bytes.
    return static_cast<std::streamoff>(in.gcount()) == size;
}

std::shared_ptr<SharePicture> SharePictureLoader::load(const std::string& source, const Context& context) {
    const SharePictureSource where = SharePictureSource::classify(source);
    std::vector<unsigned char> bytes;
    switch (where.kind) {
        case SharePictureSource::Kind::none:
            return nullptr;
        case SharePictureSource::Kind::refused:
            dk::log("share: picture source refused (%s); the text is shared alone", where.reason.c_str());
            return nullptr;
        case SharePictureSource::Kind::web:
            if (!readWeb(where.location, context.caFile, bytes)) return nullptr;
            break;
        case SharePictureSource::Kind::resource: {
            dk::FileUtils* files = dk::FileUtils::getInstance();
            // A resource name is resolved through the engine's search paths, then held to the same
            // folder check as a file path.
            const std::string full = files != nullptr ? files->resolveFullPath(where.location) : std::string();
            if (full.empty() || !readAllowedFile(full, context, bytes)) return nullptr;
            break;
        }
        case SharePictureSource::Kind::file:
            if (!readAllowedFile(where.location, context, bytes)) return nullptr;
            break;
    }
    // SharePicture::decode refuses bytes that are not a whole picture within its pixel limit.
    std::shared_ptr<SharePicture> picture = SharePicture::decode(bytes.data(), bytes.size());
    if (!picture) dk::log("share: the picture could not be decoded; the text is shared alone");
    return picture;
}

}  // namespace varko
