// One frame of a busy particle system: emission, ageing, removal and motion of every particle,
// in both emitter modes. The frame must stay free of allocations, so its cost scales with the
// particles alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/scene/particles/ParticleSystem.h"

namespace {

class BenchSystem : public dk::ParticleSystem {
public:
    BenchSystem() = default;
};

void runFrames(benchmark::State& state, dk::ParticleSystem::Mode mode) {
    std::srand(1);
    auto* system = new BenchSystem();
    const auto capacity = static_cast<std::int32_t>(state.range(0));
    system->initWithTotalParticles(capacity);
    system->setEmitterMode(mode);
    system->setDuration(dk::ParticleSystem::DURATION_INFINITY);
    system->setLife(1.0f);
    system->setLifeVar(0.5f);
    system->setEmissionRate(static_cast<float>(capacity));
    system->setAngleVar(180.0f);
    system->setSpeed(100.0f);
    system->setGravity(dk::Vec2(0.0f, -50.0f));
    system->setRadialAccel(5.0f);
    system->setTangentialAccel(5.0f);
    system->setStartSize(20.0f);
    system->setEndSize(5.0f);
    system->setStartRadius(100.0f);
    system->setEndRadius(10.0f);
    system->setRotatePerSecond(90.0f);
    for (int warmUp = 0; warmUp < 120; ++warmUp) system->update(1.0f / 60.0f);
    for (auto _ : state) {
        system->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(system->getParticleCount());
    }
    state.SetItemsProcessed(state.iterations() * system->getParticleCount());
    system->release();
}

void BM_ParticleFrameGravity(benchmark::State& state) { runFrames(state, dk::ParticleSystem::Mode::GRAVITY); }
void BM_ParticleFrameRadius(benchmark::State& state) { runFrames(state, dk::ParticleSystem::Mode::RADIUS); }

BENCHMARK(BM_ParticleFrameGravity)->Arg(200)->Arg(2000);
BENCHMARK(BM_ParticleFrameRadius)->Arg(200)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
