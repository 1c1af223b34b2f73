#pragma once
// The game's long-lived particle effects under short names, so any component can show, restart or
// stop one without holding it, and a plain factory for one-off systems (meteor trails, obstacle
// effects, water vapour) that are not registered. A registered system is loaded once per process,
// held for good and moved between parents, positions and scales as scenes come and go.
// Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Vec2.h"

namespace dk {
class Node;
class ParticleSystem;
class ParticleSystemQuad;
}  // namespace dk

class XJParticleManager {
public:
    // Registered names and the lists their owners register them with.
    static constexpr const char* kFire = "ps_fire";
    static constexpr const char* kRain = "ps_rain";
    static constexpr const char* kLeave = "ps_leave";
    static constexpr const char* kSpring = "ps_spring";
    static constexpr const char* kBasketEngine = "ps_bEngine";
    static constexpr const char* kFireFile = "particles/d_fire.plist";
    static constexpr const char* kRainFile = "particles/d_rain.plist";
    static constexpr const char* kLeavesFile = "particles/d_leaves.plist";
    static constexpr const char* kSpringFile = "particles/d_spring.plist";
    static constexpr const char* kBasketEngineFile = "particles/d_basketEngine.plist";

    // The process-wide manager, created on first use with an empty registry and never destroyed.
    static XJParticleManager* getInstance();

    // A manager of its own (the shared one is getInstance's); it lets go of its systems when it goes.
    XJParticleManager();
    ~XJParticleManager();
    XJParticleManager(const XJParticleManager&) = delete;
    XJParticleManager& operator=(const XJParticleManager&) = delete;

    // A new autoreleased system read from a particle list; null when the list cannot be found or does
    // not make a system. Nothing is registered.
    dk::ParticleSystemQuad* createParticleSystem(const std::string& plistFile);

    // Registers a system read from the list under the name, hidden and stopped. The first
    // registration of a name wins; a later call changes nothing, whatever list it names. A list that
    // does not load registers nothing, so a later call may try again.
    void addParticleSystem(const std::string& plistFile, const std::string& name);

    // Adds the named system to the parent (with its own z order), then places and scales it. A
    // system still under another parent leaves that one first.
    void attachParticleSystem(const std::string& name, dk::Node* parent, const dk::Vec2& position, float scale);
    // Shown and emitting from the beginning; the particles still alive end at once.
    void playParticleSystem(const std::string& name);
    // Emission ends and the node is hidden with the particles still in flight.
    void stopParticleSystem(const std::string& name);
    void playParticleSystemAt(const std::string& name, const dk::Vec2& position, float scale);

    // Takes every registered system off its parent and forgets it: systems are made for one
    // director, so a new director (a test's) starts from an empty registry.
    void clear();

    // The registered system, or null.
    dk::ParticleSystem* getParticleSystem(const std::string& name) const;

    // The total particle count the name's list defines, as it was when registered; 0 when the name
    // has no system.
    std::int32_t getDefinedParticleCount(const std::string& name) const;
    // Low-end devices run a shared system with fewer particles: int(defined count x factor), taken
    // from the count the list defines, so setting it up again at every match does not shrink it
    // further. Playing or stopped, the system stays as it was.
    void shrinkParticleSystem(const std::string& name, float factor);
    // Sets the emission angle and the start and end spins back to what the list defined when it was
    // registered: a scene that turned a shared system would otherwise leave it turned for the next
    // match.
    void restoreDefinedDirection(const std::string& name);

private:
    std::unordered_map<std::string, dk::RefPtr<dk::ParticleSystem>> registry_;
    std::unordered_map<std::string, std::int32_t> definedCounts_;
    struct Direction {
        float angle = 0.0f;
        float startSpin = 0.0f;
        float endSpin = 0.0f;
    };
    std::unordered_map<std::string, Direction> definedDirections_;
};
