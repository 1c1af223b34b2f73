#pragma once
// The value a program state keeps for one user uniform: a plain value, a caller's float array or a
// callback, sent through the program's cached setters when the state is applied.

#include <GLES2/gl2.h>

#include <functional>

#include "engine/core/math/Mat4.h"
#include "engine/core/math/Vec2.h"
#include "engine/core/math/Vec4.h"

namespace dk {

class GLProgram;
class Texture2D;
struct Uniform;

class UniformValue {
public:
    enum class Type { VALUE = 0, POINTER = 1, CALLBACK_FN = 2 };
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue();
    UniformValue(Uniform* uniform, GLProgram* program);
    // Copies keep their own reference to a sampler's texture and their own copy of a callback.
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void apply();

    void setFloat(float value);
    void setVec2(const Vec2& value);

    // Borrowed from the program's uniform table.
    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    GLProgram* getProgram() const { return _glprogram; }
    Type getType() const { return _type; }

private:
    struct TextureValue {
        GLuint textureId;
        GLuint textureUnit;
        Texture2D* texture;
    };
    struct FloatArray {
        const GLfloat* pointer;
        GLsizei size;
    };
    union Value {
        GLint intValue;
        GLfloat floatValue;
        GLfloat v2Value[2];
        GLfloat v3Value[3];
        GLfloat v4Value[4];
        GLfloat matrixValue[16];
        TextureValue tex;
        FloatArray floatv;
        Callback* callback;
    };

    bool isSampler() const;
    void copyFrom(const UniformValue& other);
    void clear();

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;  // not retained: the state holds the program
    Type _type = Type::VALUE;
    // Set while this copy holds a reference to a sampler's texture (kept even if the record goes).
    bool _holdsTexture = false;
    Value _value;
};

}  // namespace dk
