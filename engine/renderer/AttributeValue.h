#pragma once
// The value a program state keeps for one vertex attribute: a pointer layout or a callback, sent
// only while enabled. Vertex layouts are normally set by the commands that draw, so values start
// (and usually stay) disabled.

#include <GLES2/gl2.h>

#include <functional>

namespace dk {

struct VertexAttrib;

class AttributeValue {
public:
    using Callback = std::function<void(VertexAttrib*)>;

    explicit AttributeValue(VertexAttrib* vertexAttrib = nullptr);
    // Copies own their own copy of a callback.
    AttributeValue(const AttributeValue& other);
    AttributeValue& operator=(const AttributeValue& other);
    ~AttributeValue();

    void apply();

    // Borrowed from the program's attribute table; not retained.
    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    struct PointerLayout {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        const GLvoid* pointer;
    };
    union Value {
        PointerLayout pointer;
        Callback* callback;
    };

    void copyFrom(const AttributeValue& other);
    void clear();

    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    Value _value;
};

}  // namespace dk
