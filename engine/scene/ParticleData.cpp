/*
 * Stores particle attributes as parallel arrays, one per attribute, all indexed by particle
 * number. init frees any earlier storage, then allocates every array zero-filled through
 * forEachArray; release frees them through the same walk. copyParticle copies one particle over
 * another, keeping its own list of arrays in step with forEachArray.
 */
#include "engine/scene/ParticleData.h"

#include <cstdlib>
#include <type_traits>

namespace dk {

// The single list that init and release walk: an array missing here is neither allocated nor
// freed. copyParticle keeps a separate list.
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
    // Re-initialising frees the old arrays first, so a failed or negative init leaves every array
    // null and maxCount 0.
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
    // Some arrays may already be allocated; release frees those, and free of the null ones does
    // nothing.
    if (!ok) {
        release();
        return false;
    }
    // A count of 0 gives maxCount 0 while each array still holds one zeroed slot.
    maxCount = count;
    return true;
}

void ParticleData::release() {
    forEachArray([](auto*& array) {
        std::free(array);
        array = nullptr;
    });
    maxCount = 0;
}

// Copies particle q over particle p in every array; p == q changes nothing, and neither index is
// checked against maxCount.
void ParticleData::copyParticle(std::int32_t p, std::int32_t q) {
    posx[p] = posx[q];
    posy[p] = posy[q];
    startPosX[p] = startPosX[q];
    startPosY[p] = startPosY[q];
    colorR[p] = colorR[q];
    colorG[p] = colorG[q];
    colorB[p] = colorB[q];
    colorA[p] = colorA[q];
    deltaColorR[p] = deltaColorR[q];
    deltaColorG[p] = deltaColorG[q];
    deltaColorB[p] = deltaColorB[q];
    deltaColorA[p] = deltaColorA[q];
    size[p] = size[q];
    deltaSize[p] = deltaSize[q];
    rotation[p] = rotation[q];
    deltaRotation[p] = deltaRotation[q];
    timeToLive[p] = timeToLive[q];
    atlasIndex[p] = atlasIndex[q];
    modeA.dirX[p] = modeA.dirX[q];
    modeA.dirY[p] = modeA.dirY[q];
    modeA.radialAccel[p] = modeA.radialAccel[q];
    modeA.tangentialAccel[p] = modeA.tangentialAccel[q];
    modeB.angle[p] = modeB.angle[q];
    modeB.degreesPerSecond[p] = modeB.degreesPerSecond[q];
    modeB.radius[p] = modeB.radius[q];
    modeB.deltaRadius[p] = modeB.deltaRadius[q];
}

}  // namespace dk
