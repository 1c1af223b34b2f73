/*
 * Simulates a 2D particle emitter. Each update emits particles at a set rate through addParticles,
 * ages them, removes the dead ones by moving the last live particle into their slot, moves the
 * rest in gravity or radius mode and then rebuilds the quads. All per-particle state lives in
 * _particleData, whose first _particleCount slots are live and whose size initWithTotalParticles
 * sets. initWithDictionary fills every emitter setting from a property list, checking the particle
 * count and blend factors before touching anything, and loads the texture from a file or from
 * base64, compressed image data inside the list.
 */
#include "engine/scene/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "engine/core/Director.h"
#include "engine/core/base/Base64.h"
#include "engine/core/base/Log.h"
#include "engine/core/base/MallocPtr.h"
#include "engine/core/base/ZipUtils.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"

namespace dk {

namespace {

// π/180 and 180/π, for turning the list's degrees into radians and a direction back into degrees.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// The emitter's own random sequence: one seed per batch of new particles, then a 32-bit linear
// congruential step per draw, so a batch is reproducible from its seed.
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint32_t seed) : _state(seed) {}
    // A value in [-1, 1) in steps of 1/16384.
    float next() {
        // Unsigned arithmetic wraps modulo 2^32, so the step never overflows into undefined
        // behaviour.
        _state = _state * 134775813u + 1u;
        // The low 15 bits give 0..32767; divided by 16384 that is 0..1.99994, and minus 1 gives
        // [-1, 0.99994]. Example: low bits 0x6000 (24576) give 0.5.
        return static_cast<float>(_state & 0x7FFFu) / 16384.0f - 1.0f;
    }

private:
    std::uint32_t _state;
};

// Keeps start and end colour channels within [0, 1] after their variance is applied.
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A missing key reads as an empty value, without adding it to the dictionary.
const Value& entry(const ValueMap& dictionary, const char* key) {
    static const Value empty;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? empty : it->second;
}

// GL's blend factors: a list naming anything else cannot be drawn.
bool isBlendFactor(double v) {
    constexpr double kFactors[] = {0,     1,     0x300, 0x301,  0x302,  0x303,  0x304, 0x305,
                                   0x306, 0x307, 0x308, 0x8001, 0x8002, 0x8003, 0x8004};
    // Exact comparison: a truncated or integer value must equal one of the listed factors.
    return std::find(std::begin(kFactors), std::end(kFactors), v) != std::end(kFactors);
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() { _particleData.release(); }

// 150 slots by default.
bool ParticleSystem::init() { return initWithTotalParticles(150); }

bool ParticleSystem::initWithTotalParticles(std::int32_t numberOfParticles) {
    // _totalParticles is recorded even when allocation fails, while _allocatedParticles drops to 0
    // so addParticles can place nothing.
    _totalParticles = numberOfParticles;
    // Fresh arrays hold no particles: nothing may point past them.
    _particleCount = 0;
    if (!_particleData.init(numberOfParticles)) {
        _allocatedParticles = 0;
        return false;
    }
    _allocatedParticles = numberOfParticles;
    // In a batch node each slot starts with the atlas entry of the same index, 0..total - 1.
    if (_batchNode) {
        for (std::int32_t i = 0; i < _totalParticles; ++i) _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
    }
    _isActive = true;
    // Reinitialising resets blend, position type, mode and auto-removal to these values, so
    // settings must be applied after this call.
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

// Example: 150 particles living 3 seconds give 50 particles per second, enough to keep the system
// full.
float ParticleSystem::emissionRateFor(std::int32_t total, float life) {
    // A life of 0 or less would make the rate infinite (or negative) and the per-frame count overflow.
    return life > 0.0f ? static_cast<float>(total) / life : 0.0f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Particles advance only while the node is in the running scene.
    scheduleUpdate(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::addParticles(std::int32_t count) {
    // A paused system emits nothing, whatever update asks for.
    if (_paused) return;
    // Never past the allocated slots, whatever a caller asks for.
    count = std::min(count, _allocatedParticles - _particleCount);
    if (count <= 0) return;

    // One seed per batch; every draw below comes from this sequence in program order, so
    // reordering the loops changes which value each field gets for a given seed.
    ParticleRandom random(static_cast<std::uint32_t>(std::rand()));
    const std::int32_t start = _particleCount;
    const std::int32_t end = start + count;
    // The count grows before the fields are filled; every slot from start to end - 1 is written
    // below.
    _particleCount = end;
    ParticleData& p = _particleData;

    // Lifetimes come first because every delta below divides by them; a negative draw is clamped
    // to 0.
    for (std::int32_t i = start; i < end; ++i) p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * random.next());

    // Positions are offsets from the start position recorded below: source position plus a
    // variance in [-posVar, posVar).
    for (std::int32_t i = start; i < end; ++i) p.posx[i] = _sourcePosition.x + _posVar.x * random.next();
    for (std::int32_t i = start; i < end; ++i) p.posy[i] = _sourcePosition.y + _posVar.y * random.next();

    auto startChannel = [&](float* out, float base, float var) {
        // Example: base 0.9, var 0.2 and draw 0.75 give 1.05, clamped to 1.
        for (std::int32_t i = start; i < end; ++i) out[i] = clamp01(base + var * random.next());
    };
    startChannel(p.colorR.get(), _startColor.r, _startColorVar.r);
    startChannel(p.colorG.get(), _startColor.g, _startColorVar.g);
    startChannel(p.colorB.get(), _startColor.b, _startColorVar.b);
    startChannel(p.colorA.get(), _startColor.a, _startColorVar.a);

    // The per-second change that takes the start value to the drawn end value over the particle's
    // life, so the start colours must already be set. Example: start 1, end 0, life 2 gives -0.5
    // per second.
    auto endChannel = [&](float* delta, const float* current, float base, float var) {
        for (std::int32_t i = start; i < end; ++i) {
            const float target = clamp01(base + var * random.next());
            delta[i] = (target - current[i]) / p.timeToLive[i];
        }
    };
    endChannel(p.deltaColorR.get(), p.colorR.get(), _endColor.r, _endColorVar.r);
    endChannel(p.deltaColorG.get(), p.colorG.get(), _endColor.g, _endColorVar.g);
    endChannel(p.deltaColorB.get(), p.colorB.get(), _endColor.b, _endColorVar.b);
    endChannel(p.deltaColorA.get(), p.colorA.get(), _endColor.a, _endColorVar.a);

    for (std::int32_t i = start; i < end; ++i) p.size[i] = std::max(0.0f, _startSize + _startSizeVar * random.next());
    // This marker value keeps the size constant.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (std::int32_t i = start; i < end; ++i) p.deltaSize[i] = 0.0f;
    } else {
        for (std::int32_t i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * random.next());
            // Same shape as the colours: start 10, end 30, life 4 gives +5 per second.
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }

    // Spin is in degrees; rotation gets its own start and end draws.
    for (std::int32_t i = start; i < end; ++i) p.rotation[i] = _startSpin + _startSpinVar * random.next();
    for (std::int32_t i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * random.next();
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    // FREE records the node's world origin, RELATIVE its position; any other type leaves origin
    // default-constructed.
    Vec2 origin;
    if (_positionType == PositionType::FREE) {
        origin = convertNodeToWorld(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        origin = _position;
    }
    for (std::int32_t i = start; i < end; ++i) p.startPosX[i] = origin.x;
    for (std::int32_t i = start; i < end; ++i) p.startPosY[i] = origin.y;

    // Radius mode turns the angle and spin rate into radians once here, so update works in radians
    // only.
    if (_emitterMode == Mode::RADIUS) {
        for (std::int32_t i = start; i < end; ++i)
            p.modeB.radius[i] = _modeB.startRadius + _modeB.startRadiusVar * random.next();
        for (std::int32_t i = start; i < end; ++i)
            p.modeB.angle[i] = (_angle + _angleVar * random.next()) * kDegreesToRadians;
        for (std::int32_t i = start; i < end; ++i)
            p.modeB.degreesPerSecond[i] =
                (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * random.next()) * kDegreesToRadians;
        // This marker value keeps the radius constant.
        if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (std::int32_t i = start; i < end; ++i) p.modeB.deltaRadius[i] = 0.0f;
        } else {
            for (std::int32_t i = start; i < end; ++i) {
                const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * random.next();
                p.modeB.deltaRadius[i] = (endRadius - p.modeB.radius[i]) / p.timeToLive[i];
            }
        }
    } else {
        for (std::int32_t i = start; i < end; ++i)
            p.modeA.radialAccel[i] = _modeA.radialAccel + _modeA.radialAccelVar * random.next();
        for (std::int32_t i = start; i < end; ++i)
            p.modeA.tangentialAccel[i] = _modeA.tangentialAccel + _modeA.tangentialAccelVar * random.next();
        for (std::int32_t i = start; i < end; ++i) {
            // Each particle gets a launch angle and speed that become its velocity: angle 90 and
            // speed 100 give about (0, 100).
            const float a = (_angle + _angleVar * random.next()) * kDegreesToRadians;
            const float v = _modeA.speed + _modeA.speedVar * random.next();
            p.modeA.dirX[i] = std::cos(a) * v;
            p.modeA.dirY[i] = std::sin(a) * v;
            // rotationIsDir points the particle along its velocity, in degrees with the sign
            // flipped: velocity (0, 100) gives -90.
            if (_modeA.rotationIsDir) p.rotation[i] = std::atan2(p.modeA.dirY[i], p.modeA.dirX[i]) * -kRadiansToDegrees;
        }
    }
}

void ParticleSystem::resetSystem() {
    // Setting every life to 0 makes the next update remove all live particles; emission restarts
    // with _elapsed at 0.
    _isActive = true;
    _elapsed = 0.0f;
    for (std::int32_t i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.0f;
}

void ParticleSystem::stopSystem() {
    _isActive = false;
    // Pushing _elapsed to the duration and clearing the counter stops emission at once; live
    // particles play out their lives.
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

void ParticleSystem::update(float dt) {
    // Emission. A rate that is not a positive number emits nothing.
    if (_isActive && _emissionRate > 0.0f && std::isfinite(_emissionRate)) {
        // Despite its name, rate holds the seconds between two particles: 50 per second gives
        // 0.02.
        const float rate = 1.0f / _emissionRate;
        // Time accumulates only while there is room, so a full system does not build up a burst to
        // release later.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f) _emitCounter = 0.0f;
        }
        const float room = static_cast<float>(std::max(0, _totalParticles - _particleCount));
        // Example: counter 0.05 at 0.02 seconds per particle gives 2.5, truncated to 2; the 0.01
        // left carries into the next frame.
        const auto emitCount = static_cast<std::int32_t>(std::min(room, _emitCounter / rate));
        addParticles(emitCount);
        _emitCounter -= rate * static_cast<float>(emitCount);

        // Clamped at 0 so a negative dt never makes _elapsed negative.
        _elapsed = std::max(_elapsed + dt, 0.0f);
        // A finite duration ends emission once it has passed; particles already live keep going.
        if (_duration != DURATION_INFINITY && _elapsed > _duration) stopSystem();
    }

    ParticleData& p = _particleData;
    // Ageing happens before removal, so a particle whose life reaches 0 this frame is neither
    // moved nor drawn.
    for (std::int32_t i = 0; i < _particleCount; ++i) p.timeToLive[i] -= dt;

    // Removal: the last live particle fills each dead slot, so slot i is looked at again.
    for (std::int32_t i = 0; i < _particleCount;) {
        if (p.timeToLive[i] > 0.0f) {
            ++i;
            continue;
        }
        // Example: 5 live particles with slot 1 dead: slot 4 is copied into slot 1, the count
        // drops to 4 and slot 1 is tested again.
        const std::int32_t last = _particleCount - 1;
        const std::uint32_t freedAtlasIndex = p.atlasIndex[i];
        if (i != last) p.copyParticle(i, last);
        // copyParticle also copied the last slot's atlas index into slot i; handing the freed
        // index to the now unused last slot means no index is lost or duplicated.
        if (_batchNode) p.atlasIndex[last] = freedAtlasIndex;
        --_particleCount;
        // Auto-removal happens as soon as the last live particle dies, before the remaining steps
        // of the frame.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            // May free this system: nothing after this line touches it.
            removeFromParent(true);
            return;
        }
    }

    if (_emitterMode == Mode::GRAVITY) {
        // The flip factor scales both components of each position step.
        const float flip = static_cast<float>(_yCoordFlipped);
        for (std::int32_t i = 0; i < _particleCount; ++i) {
            const float x = p.posx[i];
            const float y = p.posy[i];
            float nx = 0.0f;
            float ny = 0.0f;
            // Radial and tangential accelerations act along the particle's offset from its start
            // position and at right angles to it.
            if (x != 0.0f || y != 0.0f) {
                const float length = std::sqrt(x * x + y * y);
                // A length below 2e-37 leaves the unit vector at zero, so such a particle feels
                // only gravity.
                if (length >= 2e-37f) {
                    nx = x / length;
                    ny = y / length;
                }
            }
            const float radial = p.modeA.radialAccel[i];
            const float tangential = p.modeA.tangentialAccel[i];
            // Tangential is the radial direction turned a quarter turn: offset (3, 4) gives n =
            // (0.6, 0.8), so radial 10 pushes by (6, 8) and tangential 10 by (-8, 6).
            const float ax = _modeA.gravity.x + nx * radial - ny * tangential;
            const float ay = _modeA.gravity.y + ny * radial + nx * tangential;
            // Velocity is updated before position, so this frame's acceleration already moves the
            // particle.
            p.modeA.dirX[i] += ax * dt;
            p.modeA.dirY[i] += ay * dt;
            p.posx[i] += p.modeA.dirX[i] * dt * flip;
            p.posy[i] += p.modeA.dirY[i] * dt * flip;
        }
    } else {
        const float flip = static_cast<float>(_yCoordFlipped);
        for (std::int32_t i = 0; i < _particleCount; ++i) {
            p.modeB.angle[i] += p.modeB.degreesPerSecond[i] * dt;
            p.modeB.radius[i] += p.modeB.deltaRadius[i] * dt;
            // Position is recomputed from angle and radius instead of being integrated: angle 0
            // and radius 10 give (-10, 0).
            p.posx[i] = -std::cos(p.modeB.angle[i]) * p.modeB.radius[i];
            p.posy[i] = -std::sin(p.modeB.angle[i]) * p.modeB.radius[i] * flip;
        }
    }

    // Colours are not clamped here; their deltas were chosen to land on a clamped end value after
    // timeToLive seconds.
    for (std::int32_t i = 0; i < _particleCount; ++i) p.colorR[i] += p.deltaColorR[i] * dt;
    for (std::int32_t i = 0; i < _particleCount; ++i) p.colorG[i] += p.deltaColorG[i] * dt;
    for (std::int32_t i = 0; i < _particleCount; ++i) p.colorB[i] += p.deltaColorB[i] * dt;
    for (std::int32_t i = 0; i < _particleCount; ++i) p.colorA[i] += p.deltaColorA[i] * dt;
    // Only size is clamped, so it never goes negative.
    for (std::int32_t i = 0; i < _particleCount; ++i) p.size[i] = std::max(p.size[i] + p.deltaSize[i] * dt, 0.0f);
    for (std::int32_t i = 0; i < _particleCount; ++i) p.rotation[i] += p.deltaRotation[i] * dt;

    // Quads are rebuilt after every field has changed; postStep runs only for a visible system
    // that draws itself.
    updateParticleQuads();
    if (_visible && !_batchNode) postStep();
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    _texture.reset(texture);
    // The blend function is derived again against the new texture's alpha.
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    if (!_texture) return;
    _opacityModifyRGB = false;
    // Only the premultiplied blend is adjusted: a premultiplied texture sets _opacityModifyRGB,
    // otherwise the blend falls back to non-premultiplied. Any other blend is left alone.
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha()) {
            _opacityModifyRGB = true;
        } else {
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    }
}

bool ParticleSystem::isAdditiveBlend() const { return _blendFunc == BlendFunc::ADDITIVE; }

// Turning additive off picks the alpha blend that matches the texture; with no texture it is the
// premultiplied one.
void ParticleSystem::setAdditiveBlend(bool additive) {
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode) {
        // Taking the smaller keeps the loop within the arrays when allocation failed and
        // _allocatedParticles is 0.
        const std::int32_t slots = std::min(_totalParticles, _allocatedParticles);
        for (std::int32_t i = 0; i < slots; ++i) _particleData.atlasIndex[i] = static_cast<std::uint32_t>(i);
    }
}

// --- property lists ---

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return false;
    // The list is read from the resolved path, while the folder passed on comes from the path as
    // given: "fx/fire.plist" gives "fx/", and a bare name gives an empty folder.
    _plistFile = files->resolveFullPath(plistFile);
    ValueMap dictionary = files->getValueMapFromFile(_plistFile);
    const std::size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? std::string() : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
    const ValueMap& d = dictionary;
    const int total = entry(d, "maxParticles").asInt();
    // Lists written with a configuration name store the source factor as a real number.
    const bool hasConfig = !entry(d, "configName").asString().empty();
    // Example: with a configuration name, 1.9 truncates to 1; without one the value is read as an
    // integer.
    const double blendSource =
        hasConfig ? std::trunc(entry(d, "blendFuncSource").asDouble()) : entry(d, "blendFuncSource").asInt();
    const int blendDestination = entry(d, "blendFuncDestination").asInt();
    // Both checks run before initWithTotalParticles, so a refused list leaves the current
    // particles and settings untouched.
    if (total < 0 || total > MAX_LIST_PARTICLES) {
        log("particle list \"%s\" refused: maxParticles %d is not within 0..%d", _plistFile.c_str(), total,
            MAX_LIST_PARTICLES);
        return false;
    }
    if (!isBlendFactor(blendSource) || !isBlendFactor(blendDestination)) {
        log("particle list \"%s\" refused: its blend factors are not GL blend factors", _plistFile.c_str());
        return false;
    }
    // From here on the system is reinitialised; a later failure, such as an unknown emitter type,
    // leaves it with fresh, empty arrays.
    if (!initWithTotalParticles(total)) return false;

    _configName = entry(d, "configName").asString();

    _angle = entry(d, "angle").asFloat();
    _angleVar = entry(d, "angleVariance").asFloat();
    _duration = entry(d, "duration").asFloat();

    // Both passed isBlendFactor, so they are non-negative whole numbers that fit the unsigned
    // fields.
    _blendFunc.src = static_cast<std::uint32_t>(blendSource);
    _blendFunc.dst = static_cast<std::uint32_t>(blendDestination);

    // Builds a colour from four keys that share a prefix, such as startColorRed through
    // startColorAlpha; missing keys read as empty values.
    auto color = [&](const char* prefix) {
        const std::string p(prefix);
        return Color4F(entry(d, (p + "Red").c_str()).asFloat(), entry(d, (p + "Green").c_str()).asFloat(),
                       entry(d, (p + "Blue").c_str()).asFloat(), entry(d, (p + "Alpha").c_str()).asFloat());
    };
    _startColor = color("startColor");
    _startColorVar = color("startColorVariance");
    _endColor = color("finishColor");
    _endColorVar = color("finishColorVariance");

    _startSize = entry(d, "startParticleSize").asFloat();
    _startSizeVar = entry(d, "startParticleSizeVariance").asFloat();
    _endSize = entry(d, "finishParticleSize").asFloat();
    _endSizeVar = entry(d, "finishParticleSizeVariance").asFloat();

    // The source position becomes the node's position; _sourcePosition is not set from the list.
    setPosition(entry(d, "sourcePositionx").asFloat(), entry(d, "sourcePositiony").asFloat());
    _posVar.x = entry(d, "sourcePositionVariancex").asFloat();
    _posVar.y = entry(d, "sourcePositionVariancey").asFloat();

    _startSpin = entry(d, "rotationStart").asFloat();
    _startSpinVar = entry(d, "rotationStartVariance").asFloat();
    _endSpin = entry(d, "rotationEnd").asFloat();
    _endSpinVar = entry(d, "rotationEndVariance").asFloat();

    const int emitterType = entry(d, "emitterType").asInt();
    // emitterType must equal a Mode's underlying value; any other value fails.
    if (emitterType == static_cast<int>(Mode::GRAVITY)) {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity.x = entry(d, "gravityx").asFloat();
        _modeA.gravity.y = entry(d, "gravityy").asFloat();
        _modeA.speed = entry(d, "speed").asFloat();
        _modeA.speedVar = entry(d, "speedVariance").asFloat();
        _modeA.radialAccel = entry(d, "radialAcceleration").asFloat();
        _modeA.radialAccelVar = entry(d, "radialAccelVariance").asFloat();
        _modeA.tangentialAccel = entry(d, "tangentialAcceleration").asFloat();
        _modeA.tangentialAccelVar = entry(d, "tangentialAccelVariance").asFloat();
        _modeA.rotationIsDir = entry(d, "rotationIsDir").asBool();
    } else if (emitterType == static_cast<int>(Mode::RADIUS)) {
        _emitterMode = Mode::RADIUS;
        // Lists written with a configuration name store these three as whole numbers.
        auto radiusValue = [&](const char* key) {
            return hasConfig ? static_cast<float>(entry(d, key).asInt()) : entry(d, key).asFloat();
        };
        // The list's maxRadius is the start radius and minRadius the end radius.
        _modeB.startRadius = radiusValue("maxRadius");
        _modeB.startRadiusVar = entry(d, "maxRadiusVariance").asFloat();
        _modeB.endRadius = radiusValue("minRadius");
        _modeB.endRadiusVar = entry(d, "minRadiusVariance").asFloat();
        _modeB.rotatePerSecond = radiusValue("rotatePerSecond");
        _modeB.rotatePerSecondVar = entry(d, "rotatePerSecondVariance").asFloat();
    } else {
        return false;
    }

    _life = entry(d, "particleLifespan").asFloat();
    _lifeVar = entry(d, "particleLifespanVariance").asFloat();
    // Computed from the whole capacity, so one lifespan's worth of emission fills the system.
    _emissionRate = emissionRateFor(_totalParticles, _life);

    // With a batch node, texture loading and the yCoordFlipped key are skipped, leaving
    // _yCoordFlipped as it was.
    if (_batchNode) return true;

    _opacityModifyRGB = false;

    // A texture named with a folder of its own is looked for beside the list instead.
    std::string textureName = entry(d, "textureFileName").asString();
    const std::size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        // Example: with folder "fx/", "art/spark.png" becomes "fx/spark.png" and "fx/spark.png" is
        // kept; a bare "spark.png" also becomes "fx/spark.png".
        if (!dirname.empty() && textureName.substr(0, slash + 1) != dirname) {
            textureName = dirname + textureName.substr(slash + 1);
        }
    } else if (!dirname.empty() && !textureName.empty()) {
        textureName = dirname + textureName;
    }

    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    Texture2D* texture = nullptr;
    if (!textureName.empty() && cache) {
        FileUtils* files = FileUtils::getInstance();
        const bool notify = files ? files->isNotifyOnMissingFile() : false;
        // Missing-file notices are silenced for this lookup and restored after it, so a missing
        // file is not reported and the embedded data below is tried.
        if (files) files->setNotifyOnMissingFile(false);
        texture = cache->addImage(textureName);
        if (files) files->setNotifyOnMissingFile(notify);
        if (texture) setTexture(texture);
    }

    // Embedded image data is used only when no file texture was found.
    if (!texture) {
        auto it = d.find("textureImageData");
        if (it != d.end()) {
            const std::string data = it->second.asString();
            if (!data.empty()) {
                MallocPtr<unsigned char> decoded;
                MallocPtr<unsigned char> inflated;
                RefPtr<Image> image;
                bool ok = false;
                // The decoder takes a 32-bit length, so longer strings are refused.
                if (data.size() <= std::numeric_limits<std::uint32_t>::max()) {
                    unsigned char* decodedOut = nullptr;
                    // The base64 text is decoded, then inflated, then parsed as an image; the
                    // MallocPtr holders free each buffer on every path.
                    const std::int32_t decodedLength =
                        base64DecodeToBuffer(reinterpret_cast<const unsigned char*>(data.data()),
                                             static_cast<std::uint32_t>(data.size()), &decodedOut);
                    decoded.reset(decodedOut);
                    if (decoded && decodedLength > 0) {
                        unsigned char* inflatedOut = nullptr;
                        const ssize_t inflatedLength = ZipUtils::inflateMemory(
                            decoded.get(), static_cast<std::size_t>(decodedLength), &inflatedOut);
                        inflated.reset(inflatedOut);
                        if (inflated && inflatedLength > 0) {
                            image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                            if (image && image->initWithImageData(inflated.get(), inflatedLength)) {
                                ok = true;
                                // The embedded image is cached under the list path joined with the
                                // texture name.
                                texture = cache ? cache->addImage(image, _plistFile + textureName) : nullptr;
                                if (texture) setTexture(texture);
                            }
                        }
                    }
                }
                // Embedded data that fails to decode fails the whole init; absent or empty data
                // leaves the system without a texture.
                if (!ok) return false;
            }
        }
    }

    auto flipped = d.find("yCoordFlipped");
    // A missing key means 1.
    _yCoordFlipped = flipped != d.end() ? flipped->second.asInt() : 1;
    return true;
}

}  // namespace dk
