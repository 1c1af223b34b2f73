/*
 * Builds a trail node from a particle property list. An empty or unreadable dictionary yields
 * null. Only "maxParticles" is read, and it becomes the total particle count.
 */
#include "game/match/XJMeteorTrail.h"

#include <new>

#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"

XJMeteorTrail* XJMeteorTrail::createWithFile(const std::string& plistFile) {
    const dk::ValueMap dict = dk::FileUtils::getInstance()->getValueMapFromFile(plistFile);
    if (dict.empty()) return nullptr;
    auto* trail = new (std::nothrow) XJMeteorTrail();
    if (!trail) return nullptr;
    if (!trail->init()) {
        delete trail;
        return nullptr;
    }
    // The float is cut toward zero, so 99.7 gives 99; a missing key leaves the count at 0.
    auto it = dict.find("maxParticles");
    if (it != dict.end()) trail->setTotalParticles(static_cast<int>(it->second.asFloat()));
    trail->autorelease();
    return trail;
}
