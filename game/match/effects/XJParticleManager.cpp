#include "game/match/effects/XJParticleManager.h"

#include <cmath>

#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/particles/ParticleSystemQuad.h"

XJParticleManager* XJParticleManager::getInstance() {
    static XJParticleManager* instance = new XJParticleManager();
    return instance;
}

XJParticleManager::XJParticleManager() { registry_.max_load_factor(1.0f); }

XJParticleManager::~XJParticleManager() = default;

void XJParticleManager::clear() {
    for (auto& entry : registry_) {
        if (entry.second) entry.second->removeFromParent(true);
    }
    registry_.clear();
    definedCounts_.clear();
    definedDirections_.clear();
}

dk::ParticleSystemQuad* XJParticleManager::createParticleSystem(const std::string& plistFile) {
    // The engine reads a list it cannot find as an empty one and would hand back a system of no
    // particles; a missing list is a failed load here.
    dk::FileUtils* files = dk::FileUtils::getInstance();
    if (!files || files->resolveFullPath(plistFile).empty()) {
        dk::log("XJParticleManager: particle list \"%s\" not found", plistFile.c_str());
        return nullptr;
    }
    dk::ParticleSystemQuad* system = dk::ParticleSystemQuad::create(plistFile);
    if (!system) dk::log("XJParticleManager: particle list \"%s\" does not load", plistFile.c_str());
    return system;
}

void XJParticleManager::addParticleSystem(const std::string& plistFile, const std::string& name) {
    if (registry_.count(name) != 0) return;
    dk::ParticleSystemQuad* system = createParticleSystem(plistFile);
    if (!system) return;
    system->setVisible(false);
    system->stopSystem();
    registry_.emplace(name, dk::retained<dk::ParticleSystem>(system));
    definedCounts_[name] = system->getTotalParticles();
    definedDirections_[name] = {system->getAngle(), system->getStartSpin(), system->getEndSpin()};
}

dk::ParticleSystem* XJParticleManager::getParticleSystem(const std::string& name) const {
    auto found = registry_.find(name);
    return found != registry_.end() ? found->second.get() : nullptr;
}

void XJParticleManager::attachParticleSystem(const std::string& name, dk::Node* parent, const dk::Vec2& position,
                                             float scale) {
    dk::ParticleSystem* system = getParticleSystem(name);
    if (!system || !parent) return;
    // The system is shared by every scene of the process: the scene it was last attached to may still
    // be alive (a transition keeps the old scene until it ends), and a node takes only one parent.
    if (system->getParent() != parent) {
        if (system->getParent()) system->removeFromParent(false);
        parent->addChild(system);
    }
    system->setPosition(position);
    system->setScale(scale);
}

void XJParticleManager::playParticleSystem(const std::string& name) {
    dk::ParticleSystem* system = getParticleSystem(name);
    if (!system) return;
    system->setVisible(true);
    system->resetSystem();
}

void XJParticleManager::stopParticleSystem(const std::string& name) {
    dk::ParticleSystem* system = getParticleSystem(name);
    if (!system) return;
    system->setVisible(false);
    system->stopSystem();
}

void XJParticleManager::playParticleSystemAt(const std::string& name, const dk::Vec2& position, float scale) {
    dk::ParticleSystem* system = getParticleSystem(name);
    if (!system) return;
    system->setPosition(position);
    system->setScale(scale);
    playParticleSystem(name);
}

std::int32_t XJParticleManager::getDefinedParticleCount(const std::string& name) const {
    auto found = definedCounts_.find(name);
    return found != definedCounts_.end() ? found->second : 0;
}

void XJParticleManager::shrinkParticleSystem(const std::string& name, float factor) {
    dk::ParticleSystem* system = getParticleSystem(name);
    if (!system) return;
    const double scaled = static_cast<double>(getDefinedParticleCount(name)) * static_cast<double>(factor);
    // A factor that is not a positive number leaves no particles rather than an undefined count.
    const auto count = scaled > 0.0 && scaled < 2147483647.0 ? static_cast<std::int32_t>(scaled) : 0;
    // Setting the count restarts the emitter; a stopped system stays stopped.
    const bool active = system->isActive();
    system->setTotalParticles(count);
    if (!active) system->stopSystem();
}

void XJParticleManager::restoreDefinedDirection(const std::string& name) {
    dk::ParticleSystem* system = getParticleSystem(name);
    auto found = definedDirections_.find(name);
    if (!system || found == definedDirections_.end()) return;
    system->setAngle(found->second.angle);
    system->setStartSpin(found->second.startSpin);
    system->setEndSpin(found->second.endSpin);
}
