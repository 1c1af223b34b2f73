/*
 * Holds one user uniform's value and sends it to the program. Every setter and assignment goes
 * through clear(), which frees an owned callback copy or releases a held sampler texture and then
 * zeroes the union. copyFrom() rebuilds that ownership for the new copy. apply() first picks by
 * how the value is stored (callback, caller's array or in-place value), then by the uniform's GL
 * type, to choose the program setter.
 */
#include "engine/renderer/UniformValue.h"

#include <cstring>
#include <new>

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

// With the union zeroed, an unset sampler reads id 0 and a null texture, which apply() skips.
UniformValue::UniformValue() { std::memset(&_value, 0, sizeof _value); }

UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : _uniform(uniform), _glprogram(program) {
    std::memset(&_value, 0, sizeof _value);
}

UniformValue::UniformValue(const UniformValue& other) {
    std::memset(&_value, 0, sizeof _value);
    copyFrom(other);
}

UniformValue& UniformValue::operator=(const UniformValue& other) {
    if (this != &other) {
        // Clearing first gives up this object's callback copy or texture reference before it takes
        // the other's.
        clear();
        copyFrom(other);
    }
    return *this;
}

UniformValue::~UniformValue() { clear(); }

bool UniformValue::isSampler() const { return _uniform && _uniform->type == GL_SAMPLER_2D; }

void UniformValue::copyFrom(const UniformValue& other) {
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    // The union is copied bit for bit, and the branches below then take ownership. A shared
    // callback pointer becomes this object's own copy, and a shared 2D sampler texture gains a
    // reference, so each destructor frees only what it owns.
    _value = other._value;
    if (_type == Type::CALLBACK_FN) {
        // A failed allocation leaves a null callback, which apply() treats as nothing to call.
        _value.callback = other._value.callback ? new (std::nothrow) Callback(*other._value.callback) : nullptr;
    } else if (_type == Type::VALUE && isSampler() && _value.tex.texture) {
        _value.tex.texture->retain();
        _holdsTexture = true;
    }
}

void UniformValue::clear() {
    // The type is checked first because the callback pointer and the texture fields share the
    // union.
    if (_type == Type::CALLBACK_FN) {
        delete _value.callback;
    } else if (_holdsTexture && _value.tex.texture) {
        _value.tex.texture->release();
    }
    _holdsTexture = false;
    std::memset(&_value, 0, sizeof _value);
    _type = Type::VALUE;
}

void UniformValue::setFloat(float value) {
    // Clearing first means that setting a float over a callback frees it, and over a held texture
    // releases it.
    clear();
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setVec2(const Vec2& value) {
    clear();
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _type = Type::VALUE;
}

void UniformValue::apply() {
    // A default-built value has neither uniform nor program, so applying it sends nothing.
    if (!_uniform || !_glprogram) return;
    const GLint location = _uniform->location;
    GLProgram* p = _glprogram;
    switch (_type) {
        case Type::CALLBACK_FN:
            if (_value.callback) (*_value.callback)(p, _uniform);
            return;
        // The caller's array is read when apply() runs, through the stored pointer, with its size
        // passed as given. Non-float uniform types send nothing here.
        case Type::POINTER:
            switch (_uniform->type) {
                case GL_FLOAT:
                    p->setUniformFloatArray(location, _value.floatv.pointer, _value.floatv.size);
                    break;
                case GL_FLOAT_VEC2:
                    p->setUniformFloat2Array(location, _value.floatv.pointer, _value.floatv.size);
                    break;
                case GL_FLOAT_VEC3:
                    p->setUniformFloat3Array(location, _value.floatv.pointer, _value.floatv.size);
                    break;
                case GL_FLOAT_VEC4:
                    p->setUniformFloat4Array(location, _value.floatv.pointer, _value.floatv.size);
                    break;
                default:
                    break;
            }
            return;
        case Type::VALUE:
            break;
    }
    // Only VALUE reaches this point. The union member that is read follows the uniform's GL type,
    // so a GL_FLOAT_VEC2 reads v2Value[0] and v2Value[1] as written by setVec2.
    switch (_uniform->type) {
        case GL_INT:
            p->setUniformInt(location, _value.intValue);
            break;
        case GL_FLOAT:
            p->setUniformFloat(location, _value.floatValue);
            break;
        case GL_FLOAT_VEC2:
            p->setUniformFloat2(location, _value.v2Value[0], _value.v2Value[1]);
            break;
        case GL_FLOAT_VEC3:
            p->setUniformFloat3(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
            break;
        case GL_FLOAT_VEC4:
            p->setUniformFloat4(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2], _value.v4Value[3]);
            break;
        case GL_FLOAT_MAT4:
            p->setUniformMat4Array(location, _value.matrixValue, 1);
            break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            // A sampler that was never given a texture would bind name 0 over whatever the draw bound
            // itself (usually on the same unit 0): leave the unit alone.
            if (_value.tex.textureId == 0 && !_value.tex.texture) break;
            // The sampler uniform receives the unit number, for example 1, and the texture id is
            // bound on that same unit.
            p->setUniformInt(location, GLint(_value.tex.textureUnit));
            if (_uniform->type == GL_SAMPLER_2D) {
                GLStateCache::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
            } else {
                GLStateCache::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
            }
            break;
        default:
            break;
    }
}

}  // namespace dk
