#pragma once
// The particles of one system as parallel arrays, one entry per slot: each step of the simulation
// walks one or two arrays. Live particles occupy slots 0 .. count - 1.

#include <array>
#include <cstdint>

namespace dk {

class ParticleData {
public:
    ParticleData() = default;
    ~ParticleData();
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Frees any earlier arrays and allocates zeroed ones for `count` slots; false (and nothing
    // allocated) when any allocation fails or the count is negative.
    bool init(std::int32_t count);
    void release();
    // Grows or shrinks to `count` slots keeping the values of the slots both sizes share (new slots
    // zeroed); on failure the arrays stay as they were and the answer is false.
    bool resize(std::int32_t count);

    // Slot p takes every value of slot q.
    void copyParticle(std::int32_t p, std::int32_t q);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;

    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;

    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;

    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    std::uint32_t* atlasIndex = nullptr;

    // Gravity mode.
    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;

    // Radius mode.
    struct {
        float* angle = nullptr;  // radians
        float* degreesPerSecond = nullptr;  // radians per second, despite the name
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;

    std::int32_t maxCount = 0;

private:
    // Slot p of this takes every value of slot q of `other`.
    void copyFrom(const ParticleData& other, std::int32_t p, std::int32_t q);
    void swap(ParticleData& other);
    std::array<void**, 26> arrayPointers();
    template <class F>
    void forEachArray(F&& f);
};

}  // namespace dk
