// Arbitrary bytes as a field layout file read into a field that already has its lists: refused with
// every list as it was, or read into lists that hold a basket and spawn areas.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <rapidjson/document.h>

#include "engine/core/files/FileUtils.h"
#include "game/match/model/XJGameItemCatalog.h"
#include "game/match/model/XJMatchModel.h"
#include "varko/utils/Json.h"

namespace {

std::string s_file;

// The field's world lists as text, spawn areas included.
std::string listsOf(const XJGameItemField& item) {
    XJMatchModel model;
    model.edges = item.edges;
    model.forces = item.forces;
    model.sensors = item.sensors;
    model.staticBodies = item.staticBodies;
    model.obstacles = item.obstacles;
    rapidjson::Document doc;
    doc.SetObject();
    model.toJson(doc, doc.GetAllocator());
    std::string text = varko::jsonToString(doc);
    for (const auto& area : item.spawnAreas) {
        for (const auto& p : area) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        text += ";";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/field-layout-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    dk::FileUtils::getInstance()->createDirectory(std::string(folder) + "/fields");
    dk::FileUtils::getInstance()->setSearchPaths({std::string(folder) + "/"});
    s_file = std::string(folder) + "/fields/layout.json";
    // The refusal lines would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(s_file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto item = XJGameItemField::create("kept", "classic", "kept.png", false);
    item->edges.emplace_back();
    item->sensors.emplace_back();
    item->forces.emplace_back();
    item->staticBodies.emplace_back();
    item->obstacles.emplace_back();
    item->spawnAreas.push_back({dk::Vec2(1, 2), dk::Vec2(3, 4)});
    const std::string before = listsOf(*item);
    if (!XJGameItemCatalog::loadFieldLayout("layout.json", *item)) {
        if (listsOf(*item) != before) std::abort();
        return 0;
    }
    bool hoop = false;
    for (const auto& body : item->staticBodies) hoop = hoop || body.key == "SBBasketHoop";
    if (!hoop || item->spawnAreas.empty()) std::abort();
    listsOf(*item);
    return 0;
}
