/*
 * Keeps one process-wide registry of named particle systems. Each system is created once from its
 * file, retained, and kept hidden and stopped until a match attaches and plays it. A later
 * registration under a name already taken is ignored, and calls naming an unregistered system do
 * nothing. The capacity each system had when registered is stored beside it, so shrinking always
 * scales that first count.
 */
#pragma once
// Least stand-in for the particle manager: named, long-lived particle systems registered once per
// process, and the capacity-based shrink for low-end devices. Replaced by the real manager.
#include <map>
#include <string>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"

class XJParticleManager {
public:
    static XJParticleManager* getInstance() {
        static XJParticleManager instance;
        return &instance;
    }

    void addParticleSystem(const std::string& path, const std::string& name) {
        if (systems_.count(name)) return;
        dk::ParticleSystem* s = dk::ParticleSystemQuad::create(path);
        if (!s) return;
        s->setVisible(false);
        s->stopSystem();
        s->retain();
        systems_[name] = {s, s->getTotalParticles()};
    }
    void attachParticleSystem(const std::string& name, dk::Node* parent, const dk::Vec2& position, float scale) {
        dk::ParticleSystem* s = getParticleSystem(name);
        if (!s || !parent) return;
        // The system keeps its own local z-order when it joins the parent.
        parent->addChild(s, s->getLocalZOrder());
        s->setPosition(position);
        s->setScale(scale);
    }
    void playParticleSystem(const std::string& name) {
        if (dk::ParticleSystem* s = getParticleSystem(name)) {
            s->setVisible(true);
            s->resetSystem();
        }
    }
    void stopParticleSystem(const std::string& name) {
        if (dk::ParticleSystem* s = getParticleSystem(name)) {
            s->setVisible(false);
            s->stopSystem();
        }
    }
    // int(the capacity the system was registered with × share).
    void shrinkParticleSystem(const std::string& name, float share) {
        auto it = systems_.find(name);
        // A system registered with 500 particles and shrunk by 0.4 gets 200; shrinking it again by
        // 0.4 still gives 200, not 80.
        if (it != systems_.end()) it->second.system->setTotalParticles(static_cast<int>(it->second.capacity * share));
    }
    dk::ParticleSystem* getParticleSystem(const std::string& name) const {
        auto it = systems_.find(name);
        return it == systems_.end() ? nullptr : it->second.system;
    }

private:
    struct Entry {
        dk::ParticleSystem* system = nullptr;
        int capacity = 0;
    };
    std::map<std::string, Entry> systems_;
};
