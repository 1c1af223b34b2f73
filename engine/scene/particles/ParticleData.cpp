#include "engine/scene/particles/ParticleData.h"

#include <array>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace dk {

template <class F>
void ParticleData::forEachArray(F&& f) {
    f(posx);
    f(posy);
    f(startPosX);
    f(startPosY);
    f(colorR);
    f(colorG);
    f(colorB);
    f(colorA);
    f(deltaColorR);
    f(deltaColorG);
    f(deltaColorB);
    f(deltaColorA);
    f(size);
    f(deltaSize);
    f(rotation);
    f(deltaRotation);
    f(timeToLive);
    f(atlasIndex);
    f(modeA.dirX);
    f(modeA.dirY);
    f(modeA.radialAccel);
    f(modeA.tangentialAccel);
    f(modeB.angle);
    f(modeB.degreesPerSecond);
    f(modeB.radius);
    f(modeB.deltaRadius);
}

ParticleData::~ParticleData() { release(); }

bool ParticleData::init(std::int32_t count) {
    release();
    if (count < 0) return false;
    // calloc of 0 may give null; one slot keeps every array valid for an empty system.
    const std::size_t slots = count > 0 ? static_cast<std::size_t>(count) : 1;
    bool ok = true;
    forEachArray([&](auto*& array) {
        using T = std::remove_reference_t<decltype(*array)>;
        array = static_cast<T*>(std::calloc(slots, sizeof(T)));
        if (!array) ok = false;
    });
    if (!ok) {
        release();
        return false;
    }
    maxCount = count;
    return true;
}

bool ParticleData::resize(std::int32_t count) {
    ParticleData grown;
    if (!grown.init(count)) return false;
    const std::int32_t kept = count < maxCount ? count : maxCount;
    for (std::int32_t i = 0; i < kept; ++i) grown.copyFrom(*this, i, i);
    swap(grown);
    return true;
}

void ParticleData::swap(ParticleData& other) {
    auto mine = arrayPointers();
    auto theirs = other.arrayPointers();
    for (std::size_t k = 0; k < mine.size(); ++k) std::swap(*mine[k], *theirs[k]);
    std::swap(maxCount, other.maxCount);
}

std::array<void**, 26> ParticleData::arrayPointers() {
    std::array<void**, 26> out{};
    std::size_t k = 0;
    forEachArray([&](auto*& array) { out[k++] = reinterpret_cast<void**>(&array); });
    return out;
}

void ParticleData::copyFrom(const ParticleData& o, std::int32_t p, std::int32_t q) {
    posx[p] = o.posx[q];
    posy[p] = o.posy[q];
    startPosX[p] = o.startPosX[q];
    startPosY[p] = o.startPosY[q];
    colorR[p] = o.colorR[q];
    colorG[p] = o.colorG[q];
    colorB[p] = o.colorB[q];
    colorA[p] = o.colorA[q];
    deltaColorR[p] = o.deltaColorR[q];
    deltaColorG[p] = o.deltaColorG[q];
    deltaColorB[p] = o.deltaColorB[q];
    deltaColorA[p] = o.deltaColorA[q];
    size[p] = o.size[q];
    deltaSize[p] = o.deltaSize[q];
    rotation[p] = o.rotation[q];
    deltaRotation[p] = o.deltaRotation[q];
    timeToLive[p] = o.timeToLive[q];
    atlasIndex[p] = o.atlasIndex[q];
    modeA.dirX[p] = o.modeA.dirX[q];
    modeA.dirY[p] = o.modeA.dirY[q];
    modeA.radialAccel[p] = o.modeA.radialAccel[q];
    modeA.tangentialAccel[p] = o.modeA.tangentialAccel[q];
    modeB.angle[p] = o.modeB.angle[q];
    modeB.degreesPerSecond[p] = o.modeB.degreesPerSecond[q];
    modeB.radius[p] = o.modeB.radius[q];
    modeB.deltaRadius[p] = o.modeB.deltaRadius[q];
}

void ParticleData::release() {
    forEachArray([](auto*& array) {
        std::free(array);
        array = nullptr;
    });
    maxCount = 0;
}

void ParticleData::copyParticle(std::int32_t p, std::int32_t q) { copyFrom(*this, p, q); }

}  // namespace dk
