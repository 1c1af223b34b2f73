#pragma once
// The particles of one system as parallel arrays, one entry per slot: each step of the simulation
// walks one or two arrays. Live particles occupy slots 0 .. count - 1.

#include <cstdint>
#include <memory>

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

    std::unique_ptr<float[]> posx;
    std::unique_ptr<float[]> posy;
    std::unique_ptr<float[]> startPosX;
    std::unique_ptr<float[]> startPosY;

    std::unique_ptr<float[]> colorR;
    std::unique_ptr<float[]> colorG;
    std::unique_ptr<float[]> colorB;
    std::unique_ptr<float[]> colorA;

    std::unique_ptr<float[]> deltaColorR;
    std::unique_ptr<float[]> deltaColorG;
    std::unique_ptr<float[]> deltaColorB;
    std::unique_ptr<float[]> deltaColorA;

    std::unique_ptr<float[]> size;
    std::unique_ptr<float[]> deltaSize;
    std::unique_ptr<float[]> rotation;
    std::unique_ptr<float[]> deltaRotation;
    std::unique_ptr<float[]> timeToLive;
    std::unique_ptr<std::uint32_t[]> atlasIndex;

    // Gravity mode.
    struct {
        std::unique_ptr<float[]> dirX;
        std::unique_ptr<float[]> dirY;
        std::unique_ptr<float[]> radialAccel;
        std::unique_ptr<float[]> tangentialAccel;
    } modeA;

    // Radius mode.
    struct {
        std::unique_ptr<float[]> angle;  // radians
        std::unique_ptr<float[]> degreesPerSecond;  // radians per second, despite the name
        std::unique_ptr<float[]> radius;
        std::unique_ptr<float[]> deltaRadius;
    } modeB;

    std::int32_t maxCount = 0;

private:
    // Slot p of this takes every value of slot q of `other`.
    void copyFrom(const ParticleData& other, std::int32_t p, std::int32_t q);
    void swap(ParticleData& other);
    // Calls f with the same array of each of `data`, for every array.
    template <class F, class... D>
    static void forEachArray(F&& f, D&... data);
};

}  // namespace dk
