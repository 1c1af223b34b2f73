/*
 * Reads and writes the match model as a JSON object: physics constants, a string-to-string
 * definitions map, six world lists and the field. Reads go into a copy, which replaces the model
 * only when every part succeeds.
 */
#include "game/match/model/XJMatchModel.h"

#include "game/match/model/XJJsonReader.h"

using W = XJJsonReader::When;
using R = XJJsonReader;

namespace {

// Empties `list`, then reads every element of obj[key] when it is an array.
template <class T, class Make>
bool readList(const rapidjson::Value& obj, const char* key, std::vector<T>& list, Make make) {
    // The list is emptied first, so an absent or non-array member reads as an empty list rather
    // than keeping old entries.
    list.clear();
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd() || !it->value.IsArray()) return true;
    for (const auto& element : it->value.GetArray()) {
        T item = make();
        // Bodies are held by shared pointer and the other lists by value, hence the two call forms
        // here and in writeList.
        if constexpr (std::is_same_v<T, std::shared_ptr<XJBodyModel>>) {
            if (!item->fromJson(element)) return false;
        } else {
            // A failing element returns with the list half filled; fromJson discards it, because
            // the list belongs to its copy.
            if (!item.fromJson(element)) return false;
        }
        list.push_back(std::move(item));
    }
    return true;
}

template <class T>
void writeList(rapidjson::Value& obj, const char* key, const std::vector<T>& list,
               rapidjson::Document::AllocatorType& alloc) {
    rapidjson::Value arr(rapidjson::kArrayType);
    for (const auto& item : list) {
        rapidjson::Value o(rapidjson::kObjectType);
        if constexpr (std::is_same_v<T, std::shared_ptr<XJBodyModel>>) {
            item->toJson(o, alloc);
        } else {
            item.toJson(o, alloc);
        }
        arr.PushBack(o, alloc);
    }
    // StringRef stores the pointer without copying, so key must outlive the document; every caller
    // passes a literal.
    obj.AddMember(rapidjson::StringRef(key), arr, alloc);
}

}  // namespace

bool XJMatchModel::fromJson(const rapidjson::Value& obj) {
    // A non-object counts as success and changes nothing.
    if (!obj.IsObject()) return true;
    // Working on a copy keeps *this untouched on failure. Mode and tutorial are never read, so
    // they carry over from the copy.
    XJMatchModel m = *this;
    if (!R::readFloat(obj, "maxSimulation", m.maxSimulation, W::Always) ||
        !R::readFloat(obj, "timestep", m.timestep, W::Always) || !R::readFloat(obj, "ptm", m.ptm, W::Always)) {
        return false;
    }
    m.definitions.clear();
    auto defs = obj.FindMember("definitions");
    if (defs != obj.MemberEnd() && defs->value.IsObject()) {
        for (const auto& d : defs->value.GetObject()) {
            // A non-string value fails the whole read; a definitions member that is not an object
            // just leaves the map empty.
            if (!d.value.IsString()) return false;
            m.definitions[std::string(d.name.GetString(), d.name.GetStringLength())] =
                std::string(d.value.GetString(), d.value.GetStringLength());
        }
    }
    const bool ok = readList(obj, "bodies", m.bodies, [] { return std::make_shared<XJBodyModel>(); }) &&
        readList(obj, "sBodies", m.staticBodies, [] { return XJStaticBodyModel(); }) &&
        readList(obj, "kBodies", m.obstacles, [] { return XJObstacleModel(); }) &&
        readList(obj, "sensors", m.sensors, [] { return XJSensorModel(); }) &&
        readList(obj, "edges", m.edges, [] { return XJEdgeModel(); }) &&
        readList(obj, "forces", m.forces, [] { return XJForceModel(); }) &&
        (!obj.HasMember("field") || m.field.fromJson(obj["field"]));
    if (!ok) return false;
    *this = std::move(m);
    return true;
}

// Writes every member that fromJson reads, with floats widened to double; mode and tutorial are
// not written.
void XJMatchModel::toJson(rapidjson::Value& obj, rapidjson::Document::AllocatorType& alloc) const {
    obj.AddMember("maxSimulation", static_cast<double>(maxSimulation), alloc);
    obj.AddMember("timestep", static_cast<double>(timestep), alloc);
    obj.AddMember("ptm", static_cast<double>(ptm), alloc);
    rapidjson::Value defs(rapidjson::kObjectType);
    for (const auto& [name, value] : definitions) {  // std::map: ascending key order
        defs.AddMember(rapidjson::Value(name.c_str(), alloc), rapidjson::Value(value.c_str(), alloc), alloc);
    }
    obj.AddMember("definitions", defs, alloc);
    writeList(obj, "bodies", bodies, alloc);
    writeList(obj, "sBodies", staticBodies, alloc);
    writeList(obj, "kBodies", obstacles, alloc);
    writeList(obj, "sensors", sensors, alloc);
    writeList(obj, "edges", edges, alloc);
    writeList(obj, "forces", forces, alloc);
    rapidjson::Value f(rapidjson::kObjectType);
    field.toJson(f, alloc);
    obj.AddMember("field", f, alloc);
}
