#pragma once

#include <map>
#include <string>

#include "engine/core/base/Data.h"
#include "engine/core/base/Value.h"

namespace dk {

// The persistent key-value store behind dk::UserDefault: typed entries (bool, int, float, double,
// string, bytes) kept in memory and written as one JSON file, replaced whole on every synchronize.
//
// File form: one object; each key maps to an object with one member naming the type, e.g.
// {"volume": {"float": 0.5}, "name": {"string": "Ann"}, "photo": {"data": "<base64>"}}.
// A file that cannot be read or parsed gives an empty store and is kept beside the new one under a
// dated name ("UserDefault.json.unreadable-20250114-083012"), never overwritten; entries of an
// unknown form are skipped. Temporaries that killed writers left beside the file are removed when
// the store opens.
class DefaultsStore {
public:
    struct Entry {
        bool isData = false;
        Value value;  // kind boolean, integer, float, double or string when isData is false
        Data data;
    };

    explicit DefaultsStore(std::string filePath);

    const Entry* find(const std::string& key) const;
    void setValue(const std::string& key, const Value& value);
    void setData(const std::string& key, const Data& data);
    void remove(const std::string& key);

    // Writes every entry to the file atomically; false (and a log line) when the file could not be
    // replaced.
    bool synchronize();
    bool hasUnsavedChanges() const { return _dirty; }
    const std::string& getFilePath() const { return _filePath; }

private:
    void load();
    void keepUnreadableFile();

    std::string _filePath;
    // An unreadable file that could not be moved aside is never written over.
    bool _unreadableFileInPlace = false;
    std::map<std::string, Entry> _entries;  // ordered, so the file's text is stable
    bool _dirty = false;
};

}  // namespace dk
