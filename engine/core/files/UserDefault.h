#pragma once

#include <memory>
#include <string>

#include "engine/core/base/Data.h"

namespace dk {

class DefaultsStore;

// Persistent settings under string keys. Setters change the store in memory; flush writes it to
// disk (deleteValueForKey flushes by itself). Values of the older XML settings file move over one
// key at a time: the first read of a key takes its legacy value into the store and removes it from
// the file, the first write of a key discards it; the emptied file is deleted.
class UserDefault {
public:
    // The one store, made on first call; borrowed (it lives until destroyInstance). Engine thread only.
    static UserDefault* getInstance();
    static void destroyInstance();

    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // False when the settings could not be written (the store logs why); they stay in memory.
    virtual bool flush();
    virtual void deleteValueForKey(const char* key);

    // Unflushed changes are written when the instance goes away.
    virtual ~UserDefault();

    std::string getStringForKey(const char* key);

    // The legacy XML file: the caches folder + "/UserDefault.xml", fixed once per process.
    static const std::string& getLegacyFilePath();

private:
    UserDefault();

    template <typename Convert>
    bool migrateLegacyValue(const char* key, Convert convert);
    void discardLegacyValue(const char* key);

    std::unique_ptr<DefaultsStore> _store;
};

}  // namespace dk
