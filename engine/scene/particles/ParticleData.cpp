/*
 * Owns the per-slot arrays of a particle system and keeps them the same length. forEachArray is
 * the one list of arrays that init, release and swap walk, and copyFrom is a second,
 * field-by-field list; an array added to the class must go in both or it is not allocated, freed,
 * swapped or copied. resize builds a complete new set and swaps it in, so a failure leaves the old
 * arrays untouched.
 */
#include "engine/scene/particles/ParticleData.h"

#include <new>
#include <type_traits>
#include <utility>

namespace dk {

template <class F, class... D>
void ParticleData::forEachArray(F&& f, D&... data) {
    // Each line expands over the pack: with one object f gets that object's array, with two it
    // gets the matching array of each, as swap needs.
    f(data.posx...);
    f(data.posy...);
    f(data.startPosX...);
    f(data.startPosY...);
    f(data.colorR...);
    f(data.colorG...);
    f(data.colorB...);
    f(data.colorA...);
    f(data.deltaColorR...);
    f(data.deltaColorG...);
    f(data.deltaColorB...);
    f(data.deltaColorA...);
    f(data.size...);
    f(data.deltaSize...);
    f(data.rotation...);
    f(data.deltaRotation...);
    f(data.timeToLive...);
    f(data.atlasIndex...);
    f(data.modeA.dirX...);
    f(data.modeA.dirY...);
    f(data.modeA.radialAccel...);
    f(data.modeA.tangentialAccel...);
    f(data.modeB.angle...);
    f(data.modeB.degreesPerSecond...);
    f(data.modeB.radius...);
    f(data.modeB.deltaRadius...);
}

ParticleData::~ParticleData() { release(); }

bool ParticleData::init(std::int32_t count) {
    release();
    if (count < 0) return false;
    // One slot keeps every array valid for an empty system.
    const std::size_t slots = count > 0 ? static_cast<std::size_t>(count) : 1;
    bool ok = true;
    forEachArray(
        [&](auto& array) {
            using T = typename std::remove_reference_t<decltype(array)>::element_type;
            // The trailing () value-initialises, so every slot starts at zero; element_type is
            // float or std::uint32_t depending on the array.
            array.reset(new (std::nothrow) T[slots]());
            if (!array) ok = false;
        },
        *this);
    if (!ok) {
        release();
        return false;
    }
    // A count of 0 still owns one slot but reports maxCount 0.
    maxCount = count;
    return true;
}

bool ParticleData::resize(std::int32_t count) {
    ParticleData grown;
    if (!grown.init(count)) return false;
    // Example: shrinking 100 to 40 keeps slots 0..39; growing 40 to 100 keeps 0..39 and leaves
    // 40..99 zeroed.
    const std::int32_t kept = count < maxCount ? count : maxCount;
    for (std::int32_t i = 0; i < kept; ++i) grown.copyFrom(*this, i, i);
    // After the swap, grown holds the old arrays and frees them when it goes out of scope.
    swap(grown);
    return true;
}

void ParticleData::swap(ParticleData& other) {
    forEachArray([](auto& mine, auto& theirs) { mine.swap(theirs); }, *this, other);
    std::swap(maxCount, other.maxCount);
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
    forEachArray([](auto& array) { array.reset(); }, *this);
    maxCount = 0;
}

// p and q may be equal; each value is then assigned to itself.
void ParticleData::copyParticle(std::int32_t p, std::int32_t q) { copyFrom(*this, p, q); }

}  // namespace dk
