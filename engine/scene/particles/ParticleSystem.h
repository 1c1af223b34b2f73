/*
 * Declares the base particle node, which stores the emitter's settings and the live particle
 * arrays. The settings fall into three groups: gravity-mode values in _modeA, radius-mode values
 * in _modeB, and shared values such as life, size, colour, spin, angle and emission rate, each
 * with its variance. Particles live in _particleData, and _particleCount of them are live out of a
 * capacity of _totalParticles. The base's updateParticleQuads and postStep hooks are empty, so a
 * subclass builds and uploads the vertices. The playable start and stop calls map to resetSystem
 * and stopSystem.
 */
#pragma once
// A node that emits, moves and ages particles (fire, rain, leaves, exhaust). It keeps the emitter's
// settings and the live particles; its quad subclass draws them.

#include <cstdint>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/scene/PlayableProtocol.h"
#include "engine/scene/TextureProtocol.h"
#include "engine/scene/particles/ParticleData.h"

namespace dk {

// Only pointers to these appear here, so declarations are enough; the batch node is held as a raw
// pointer and is never retained.
class ParticleBatchNode;
class Texture2D;

class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    // GRAVITY mode reads the _modeA group and RADIUS mode reads the _modeB group. The explicit
    // values fix the integer each enumerator converts to.
    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // In the quad subclass, FREE shifts each particle back by how far the node has moved, in node
    // space, since the particle was emitted, so particles stay where they were emitted. RELATIVE
    // does the same with the node's own position. GROUPED applies no shift, so particles move with
    // the node.
    enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    using ParticleData = ::dk::ParticleData;

    // End size and end radius: keep the start value.
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.0f;
    // Duration of an emitter that never stops by itself.
    static constexpr float DURATION_INFINITY = -1.0f;
    // The most particles a list may ask for: a quad's four corners are indexed with 16 bits.
    static constexpr std::int32_t MAX_LIST_PARTICLES = 65536 / 4;

    ~ParticleSystem() override;

    // --- node ---
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // When set, the quad subclass multiplies r, g and b by alpha before packing the colour bytes.
    void setColorPremultipliedByOpacity(bool premultiplied) override { _opacityModifyRGB = premultiplied; }
    bool isColorPremultipliedByOpacity() const override { return _opacityModifyRGB; }
    bool init() override;

    // --- operations of the system ---
    virtual void updateParticleQuads() {}
    // Empty in the base; the quad subclass copies the live quads into its vertex buffer here.
    virtual void postStep() {}
    // Runs one update with zero elapsed time.
    virtual void updateWithNoTime() { update(0.0f); }

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }

    // Gravity mode. Gravity in points per second squared; speeds in points per second; accelerations in points per second squared.
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    // Each setter writes its group whatever the current mode, so switching _emitterMode keeps both
    // groups' values.
    virtual void setGravity(const Vec2& gravity) { _modeA.gravity = gravity; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { _modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }

    // Radius mode. Radii in points; rotation per second in degrees.
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float r) { _modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { _modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float r) { _modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { _modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { _modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { _modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isAdditiveBlend() const;
    virtual void setAdditiveBlend(bool additive);

    // Borrowed; not retained.
    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    // Virtual so that the quad subclass can drop or rebuild its own quads and GPU buffers when the
    // batch changes.
    virtual void setBatchNode(ParticleBatchNode* batchNode);

    virtual std::int32_t getTotalParticles() const { return _totalParticles; }
    // The base only stores the number; the quad override also grows the arrays and buffers and
    // resets the system.
    virtual void setTotalParticles(std::int32_t total) { _totalParticles = total; }

    // --- texture and blend ---
    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // --- playable ---
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    virtual bool initWithTotalParticles(std::int32_t numberOfParticles);
    virtual bool isPaused() const { return _paused; }
    // Pausing sets a flag only; particles already alive are not removed here.
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }
    virtual void updateBlendFunc();

    // --- non-virtual operations ---
    void addParticles(std::int32_t count);
    void resetSystem();
    void stopSystem();
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);

    // --- plain settings ---
    bool isFull() const { return _particleCount == _totalParticles; }
    std::int32_t getParticleCount() const { return _particleCount; }
    // Emission time in seconds (-1: emits for ever); elapsed likewise.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getElapsed() const { return _elapsed; }
    float getEmissionCounter() const { return _emitCounter; }
    // In points, relative to the node; the position variance likewise.
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    // Seconds a particle lives, and its variance.
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    // Emission direction in degrees, counter-clockwise from +x, and its variance.
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    // Sizes in points; spins in degrees.
    float getStartSize() const { return _startSize; }
    void setStartSize(float size) { _startSize = size; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float size) { _startSizeVar = size; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float size) { _endSizeVar = size; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float spin) { _startSpinVar = spin; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float spin) { _endSpin = spin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float spin) { _endSpinVar = spin; }
    // Particles per second.
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    // An integer flag that defaults to 1.
    std::int32_t getYCoordFlipped() const { return _yCoordFlipped; }
    void setYCoordFlipped(std::int32_t flipped) { _yCoordFlipped = flipped; }
    const std::string& getPlistFile() const { return _plistFile; }
    const std::string& getConfigName() const { return _configName; }
    std::int32_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(std::int32_t index) { _atlasIndex = index; }
    // The particle arrays, read-only for callers outside the system.
    const ParticleData& getParticleData() const { return _particleData; }

protected:
    // Protected, so instances come from subclasses such as the quad system.
    ParticleSystem();

    // Particles per second that keep a full system of `total` particles living `life` seconds
    // topped up; none when particles would not live.
    static float emissionRateFor(std::int32_t total, float life);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    // The gravity-mode settings, read through the getGravity through getRotationIsDir accessors.
    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } _modeA;

    // The radius-mode settings; the radii are in points and the rotations are in degrees per
    // second.
    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } _modeB;

    // One array per attribute, indexed by particle; the quad subclass reads the positions, start
    // positions, size, rotation and colour, and writes atlasIndex when it is batched.
    ParticleData _particleData;
    std::string _configName;
    // Running count of emissions still owed, exposed through getEmissionCounter.
    float _emitCounter = 0.0f;
    // Non-null while a batch node draws the particles; the quad subclass then holds no quads or
    // buffers of its own.
    ParticleBatchNode* _batchNode = nullptr;
    std::int32_t _atlasIndex = 0;
    // The capacity the quad subclass has allocated; shrinking _totalParticles leaves this
    // unchanged, so regrowing up to it needs no allocation.
    std::int32_t _allocatedParticles = 0;
    bool _isActive = true;
    // Live particles; the quad subclass builds, uploads and draws only the first this many.
    std::int32_t _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    // The capacity callers see; in the quad subclass, emission rate, index count and buffer sizes
    // all derive from it.
    std::int32_t _totalParticles = 0;
    // Holds a reference to the texture; the quad draw is skipped while it is empty.
    RefPtr<Texture2D> _texture;
    // Premultiplied-alpha blending by default.
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    // Defaults to 1.
    std::int32_t _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    // Set and cleared only by pauseEmissions and resumeEmissions.
    bool _paused = false;
};

}  // namespace dk
