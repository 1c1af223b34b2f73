// Arbitrary bytes as the physics shape file, read into a cache that already holds a body: a refused
// file adds and replaces nothing; a taken one holds only finite numbers and shapes Box2D can build
// (3 to 8 points a polygon, a circle of positive radius).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/base/RefPtr.h"
#include "engine/core/files/FileUtils.h"
#include "game/match/world/XJShapeCache.h"

namespace {

// Path that each input's bytes (minus the first) are written to before the cache reads them.
std::string s_file;
// Path of the plist holding body "kept". It is written once at start-up and loaded into the cache
// again on every run.
std::string s_keptFile;

// One body, "kept", with a single circle fixture of radius 4. It gives the cache a known entry
// that a refused file must not touch.
constexpr const char* kKept = R"(<plist><dict>
<key>metadata</key><dict><key>format</key><integer>1</integer></dict>
<key>bodies</key><dict><key>kept</key><dict>
<key>anchorpoint</key><string>{0.5,0.5}</string><key>is_dynamic</key><true/>
<key>affected_by_gravity</key><true/><key>allows_rotation</key><true/>
<key>linear_damping</key><real>0</real><key>angular_damping</key><real>0</real>
<key>velocity_limit</key><real>0</real><key>angular_velocity_limit</key><real>0</real>
<key>fixtures</key><array><dict>
<key>density</key><real>1</real><key>restitution</key><real>0</real><key>friction</key><real>0</real>
<key>tag</key><integer>0</integer><key>group</key><integer>0</integer>
<key>category_mask</key><integer>1</integer><key>collision_mask</key><integer>1</integer>
<key>contact_test_mask</key><integer>0</integer><key>fixture_type</key><string>CIRCLE</string>
<key>circle</key><dict><key>radius</key><real>4</real><key>position</key><string>{0,0}</string></dict>
</dict></array></dict></dict></dict></plist>)";

// Truncates first, so no bytes from an earlier, longer input remain after the new ones.
void write(const std::string& path, const char* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes, static_cast<std::streamsize>(size));
}

bool finite(const dk::Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Every number must be finite. A circle fixture also needs a radius above zero. Any other fixture
// is checked polygon by polygon: its vertex count must be 3 to 8 and match the vertex list.
void check(const XJShapeCache::BodyDef* body) {
    if (!finite(body->anchorPoint) || !std::isfinite(body->linearDamping) || !std::isfinite(body->angularDamping) ||
        !std::isfinite(body->velocityLimit) || !std::isfinite(body->angularVelocityLimit))
        std::abort();
    for (const auto* fixture : body->fixtures) {
        if (!std::isfinite(fixture->density) || !std::isfinite(fixture->restitution) ||
            !std::isfinite(fixture->friction))
            std::abort();
        if (fixture->kind == XJShapeCache::FixtureData::circle) {
            if (!finite(fixture->circlePosition) || !std::isfinite(fixture->circleRadius) ||
                !(fixture->circleRadius > 0.0f))
                std::abort();
            continue;
        }
        for (const auto* polygon : fixture->polygons) {
            if (polygon->vertexCount < 3 || polygon->vertexCount > 8 ||
                polygon->vertexCount != int(polygon->vertices.size()))
                std::abort();
            for (const auto& v : polygon->vertices) {
                if (!finite(v)) std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/physics-shapes-fuzz-XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    s_file = std::string(folder) + "/shapes.plist";
    s_keptFile = std::string(folder) + "/kept.plist";
    // The length stops at the literal's terminating NUL, so that byte is not written into the
    // file.
    write(s_keptFile, kKept, std::char_traits<char>::length(kKept));
    // The refusal lines would flood the fuzzer's own report.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    XJShapeCache* cache = XJShapeCache::getInstance();
    // Clearing the cache keeps bodies taken from earlier inputs out of this run. Then "kept" is
    // loaded again at scale 2.
    cache->removeAllShapes();
    if (!cache->addShapesWithFile(s_keptFile, 2.0f)) std::abort();
    // The reference keeps this body alive, so a replaced "kept" shows up as a different pointer.
    const dk::RefPtr<XJShapeCache::BodyDef> kept(cache->findBody("kept"));

    write(s_file, reinterpret_cast<const char*>(data + 1), size - 1);
    // The file is read a second time, apart from the cache, to learn which body names it gives. A
    // root with no "bodies" map gives no names.
    const dk::ValueMap root = dk::FileUtils::getInstance()->getValueMapFromFile(s_file);
    std::vector<std::string> names;
    auto bodies = root.find("bodies");
    if (bodies != root.end() && bodies->second.getType() == dk::Value::Type::MAP) {
        for (const auto& entry : bodies->second.asValueMap()) names.push_back(entry.first);
    }
    std::vector<const XJShapeCache::BodyDef*> before;
    // Entries are null for names the cache does not yet hold; a refused file must leave them null.
    for (const auto& name : names) before.push_back(cache->findBody(name));

    // The first byte picks the scale, 0 included.
    const float scale = float(data[0] % 8) * 0.5f;
    // The scale is the first byte mod 8, halved: byte 13 gives 5, so 2.5; the range is 0 to 3.5.
    if (!cache->addShapesWithFile(s_file, scale)) {
        // On refusal, "kept" and every named body must still be the very same object as before.
        if (cache->findBody("kept") != kept.get()) std::abort();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (cache->findBody(names[i]) != before[i]) std::abort();
        }
        return 0;
    }
    // On success, each name in the file must be found, including "kept" when the file names it.
    for (const auto& name : names) {
        const auto* body = cache->findBody(name);
        if (!body) std::abort();
        check(body);
    }
    return 0;
}
