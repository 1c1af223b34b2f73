/*
 * Holds one process-wide registry of class-name creators, filled by TypeRecord constructors and
 * read through findType.
 */
#include "engine/core/base/ObjectFactory.h"

#include <new>

namespace dk {

namespace {
ObjectFactory* s_factory = nullptr;
}

ObjectFactory::TypeRecord::TypeRecord(const std::string& name, Instance creator) : className(name), creator(creator) {
    if (ObjectFactory* factory = ObjectFactory::getInstance()) factory->registerType(*this);
}

ObjectFactory::TypeRecord::~TypeRecord() {
    className.clear();
    creator = nullptr;
    functionCreator = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    if (s_factory == nullptr) s_factory = new (std::nothrow) ObjectFactory();
    return s_factory;
}

ObjectFactory::~ObjectFactory() = default;

// try_emplace ignores a second record with the same name, so the first registration stays.
void ObjectFactory::registerType(const TypeRecord& record) { _typeMap.try_emplace(record.className, record); }

const ObjectFactory::TypeRecord* ObjectFactory::findType(const std::string& className) const {
    auto it = _typeMap.find(className);
    // Elements of an unordered_map do not move on rehash, so the pointer survives later
    // registrations.
    return it == _typeMap.end() ? nullptr : &it->second;
}

}  // namespace dk
