#pragma once
#include <functional>
#include <string>
#include <unordered_map>

namespace dk {

class Ref;

// Maps class names to creator functions. Classes register themselves through a static TypeRecord
// while the program starts; the first registration of a name wins.
class ObjectFactory {
public:
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeRecord {
        TypeRecord() = default;
        // Stores the name and creator and registers a copy of the record with the factory.
        TypeRecord(const std::string& name, Instance creator);
        TypeRecord(const TypeRecord&) = default;
        TypeRecord& operator=(const TypeRecord&) = default;
        ~TypeRecord();

        std::string className;
        Instance creator = nullptr;
        InstanceFunc functionCreator;
    };

    // Created on first use; null only when it cannot be allocated. Lives until the process ends.
    static ObjectFactory* getInstance();

    virtual ~ObjectFactory();

    // Inserts a copy under the record's class name unless that name is already registered.
    void registerType(const TypeRecord& record);

    // The record registered under the name, or null.
    const TypeRecord* findType(const std::string& className) const;

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, TypeRecord> _typeMap;
};

}  // namespace dk
