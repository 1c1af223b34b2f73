#pragma once
// Least stand-in for the particle system behind a ball's meteor trail, until the engine's particle
// systems and the particle manager exist: a node that reads the particle count of its property
// list and keeps the emitter state and the colours the ball sets. It emits and draws nothing.
// Its operations carry the particle system's names, so the ball changes only the type it holds.
#include <string>

#include "engine/core/math/Color.h"
#include "engine/scene/Node.h"

class XJMeteorTrail : public dk::Node {
public:
    // The system of a particle property list ("maxParticles" is its capacity); null when the file
    // does not load. Autoreleased.
    static XJMeteorTrail* createWithFile(const std::string& plistFile);

    int getTotalParticles() const { return totalParticles_; }
    void setTotalParticles(int n) { totalParticles_ = n < 0 ? 0 : n; }
    // Emission starts afresh / ends.
    void resetSystem() { active_ = true; }
    void stopSystem() { active_ = false; }
    bool isActive() const { return active_; }

    void setStartColor(const dk::Color4F& c) { startColor_ = c; }
    void setEndColor(const dk::Color4F& c) { endColor_ = c; }
    const dk::Color4F& getStartColor() const { return startColor_; }
    const dk::Color4F& getEndColor() const { return endColor_; }

protected:
    XJMeteorTrail() = default;

private:
    int totalParticles_ = 0;
    bool active_ = true;
    dk::Color4F startColor_{1.0f, 1.0f, 1.0f, 1.0f};
    dk::Color4F endColor_{1.0f, 1.0f, 1.0f, 1.0f};
};
