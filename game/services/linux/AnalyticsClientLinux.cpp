/*
 * Writes each analytics event or screen as one JSON object per line and serves remote settings
 * from a local file. logEvent and setCurrentScreen build the line with a writer that refuses
 * non-UTF-8 text; append then rotates the log when the line would take it past kRotateSize, and
 * writes through open with O_APPEND. fetchRemoteConfig reads and parses the settings on the main
 * queue and completes its fetch object. activateRemoteConfig copies the newest successful fetch
 * into the active values, and the getters look a key up there before the defaults.
 */
#include "game/services/linux/AnalyticsClientLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/base/Log.h"
#include "engine/platform/linux/UserFolders.h"
#include "game/services/linux/RemoteConfigFile.h"
#include "varko/utils/Dispatch.h"

namespace {

const char* const kLogName = "analytics.jsonl";
const char* const kRotatedLogName = "analytics.jsonl.1";
const char* const kRemoteConfigName = "remote_config.json";

// Names and values may come from anywhere (error texts): text that is not UTF-8 is refused.
using LineWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteValidateEncodingFlag>;

void writeString(LineWriter& writer, const std::string& text, bool& ok) {
    // Each helper does nothing once ok is false, so the first failed writer call stops all further
    // calls and the half-built line is dropped.
    ok = ok && writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void writeKey(LineWriter& writer, const char* key, bool& ok) { ok = ok && writer.Key(key); }

void beginLine(LineWriter& writer, bool& ok) {
    ok = ok && writer.StartObject();
    writeKey(writer, "time", ok);
    // Every line begins {"time":N with N the seconds since the epoch, so an event line reads like
    // {"time":N,"event":"win","parameters":{"field":"street"}}.
    ok = ok && writer.Int64(static_cast<std::int64_t>(std::time(nullptr)));
}

bool writeAll(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        // An interrupted call is retried, and a short write continues from where it stopped; a
        // zero result counts as a failure so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file's text, or false when it cannot be read or is larger than `limit`.
bool readSmallFile(const std::string& path, std::size_t limit, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text;
    char buffer[4096];
    // read fails on the last, partial block, but gcount still holds its bytes, so the loop appends
    // them before stopping.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Stops as soon as the text passes the limit, without reading the rest of a large file.
        if (text.size() > limit) return false;
    }
    if (in.bad()) return false;
    out = std::move(text);
    return true;
}

}  // namespace

AnalyticsClientLinux::AnalyticsClientLinux(std::string writableFolder, std::string cachesFolder)
    : writableFolder_(std::move(writableFolder)), cachesFolder_(std::move(cachesFolder)) {}

std::string AnalyticsClientLinux::getLogPath() const {
    return cachesFolder_.empty() ? std::string() : cachesFolder_ + kLogName;
}

std::string AnalyticsClientLinux::getRemoteConfigPath() const {
    return writableFolder_.empty() ? std::string() : writableFolder_ + kRemoteConfigName;
}

bool AnalyticsClientLinux::createApp() {
    if (created_) return true;
    created_ = true;
    // The trailing '/' is dropped for the folder call. Its result is not checked, because append
    // makes the folder again when the log cannot be opened.
    if (!cachesFolder_.empty()) dk::createPrivateFolder(cachesFolder_.substr(0, cachesFolder_.size() - 1));
    return true;
}

void AnalyticsClientLinux::logEvent(const std::string& name, const Parameters& parameters) {
    rapidjson::StringBuffer buffer;
    LineWriter writer(buffer);
    bool ok = true;
    beginLine(writer, ok);
    writeKey(writer, "event", ok);
    writeString(writer, name, ok);
    if (!parameters.empty()) {
        writeKey(writer, "parameters", ok);
        ok = ok && writer.StartObject();
        for (const auto& [key, value] : parameters) {
            writeString(writer, key, ok);
            writeString(writer, value, ok);
        }
        ok = ok && writer.EndObject();
    }
    ok = ok && writer.EndObject();
    if (!ok) {
        dk::log("Analytics: event not logged: its name or a parameter is not UTF-8 text");
        return;
    }
    append(std::string(buffer.GetString(), buffer.GetSize()) + '\n');
}

void AnalyticsClientLinux::setCurrentScreen(const std::string& name) {
    rapidjson::StringBuffer buffer;
    LineWriter writer(buffer);
    bool ok = true;
    beginLine(writer, ok);
    writeKey(writer, "screen", ok);
    writeString(writer, name, ok);
    ok = ok && writer.EndObject();
    if (!ok) {
        dk::log("Analytics: screen not logged: its name is not UTF-8 text");
        return;
    }
    append(std::string(buffer.GetString(), buffer.GetSize()) + '\n');
}

void AnalyticsClientLinux::append(const std::string& line) {
    const std::string path = getLogPath();
    if (path.empty()) return;
    struct stat info {};
    // Example: a log of 1048500 bytes and a line of 100 give 1048600, past 1048576, so the log is
    // renamed first, replacing an older rotated file. A log that cannot be stat'ed, such as one
    // not yet made, is not rotated.
    if (::stat(path.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) + line.size() > kRotateSize) {
        const std::string rotated = cachesFolder_ + kRotatedLogName;
        // A failed rename is only logged; the line still goes to the old log.
        if (::rename(path.c_str(), rotated.c_str()) != 0) dk::log("Analytics: the log could not be rotated");
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    // ENOENT means the caches folder has gone; it is made again and the open is tried once more.
    if (fd < 0 && errno == ENOENT && dk::createPrivateFolder(cachesFolder_.substr(0, cachesFolder_.size() - 1))) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        dk::log("Analytics: the log cannot be opened");
        return;
    }
    if (!writeAll(fd, line)) dk::log("Analytics: the log could not be written");
    ::close(fd);
}

std::shared_ptr<RemoteConfigFetch> AnalyticsClientLinux::fetchRemoteConfig(std::int64_t /*cacheExpirationSeconds*/) {
    // The local file is read anew by every fetch, so there is no cache to expire.
    auto fetch = std::make_shared<RemoteConfigFetch>();
    // Only the newest fetch can be activated; an older one still completes for whoever holds it.
    lastFetch_ = fetch;
    varko::runOnMainQueue(
        [fetch, path = getRemoteConfigPath()] {
            std::string text;
            RemoteConfigValues values;
            if (path.empty() || !readSmallFile(path, RemoteConfigFile::kMaxSize, text)) {
                fetch->complete(false, {});
                return;
            }
            if (!RemoteConfigFile::parse(text, values)) {
                dk::log("Analytics: \"%s\" is not a JSON object of settings; the defaults stay", path.c_str());
                fetch->complete(false, {});
                return;
            }
            fetch->complete(true, std::move(values));
        },
        0);
    return fetch;
}

bool AnalyticsClientLinux::activateRemoteConfig() {
    if (!lastFetch_ || !lastFetch_->isComplete() || !lastFetch_->isSuccessful()) return false;
    active_ = lastFetch_->getValues();
    // Dropped after use, so a second activate answers false until another fetch succeeds. Keys
    // missing from the file fall back to the defaults through find.
    lastFetch_.reset();
    return true;
}

const RemoteConfigValue* AnalyticsClientLinux::find(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return &it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return &it->second;
    return nullptr;
}

bool AnalyticsClientLinux::getRemoteConfigBool(const std::string& key) {
    const RemoteConfigValue* value = find(key);
    // A value of another type answers like a missing key: a string "5" read as an int gives 0.
    return value != nullptr && std::holds_alternative<bool>(*value) ? std::get<bool>(*value) : false;
}

std::int64_t AnalyticsClientLinux::getRemoteConfigInt(const std::string& key) {
    const RemoteConfigValue* value = find(key);
    return value != nullptr && std::holds_alternative<std::int64_t>(*value) ? std::get<std::int64_t>(*value) : 0;
}

std::string AnalyticsClientLinux::getRemoteConfigString(const std::string& key) {
    const RemoteConfigValue* value = find(key);
    return value != nullptr && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value)
                                                                           : std::string();
}
