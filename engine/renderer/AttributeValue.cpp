/*
 * Holds a vertex attribute's pointer layout or a heap callback in one union, with _useCallback
 * telling which member is live. Copies clone the callback, and clear frees it. apply reaches GL
 * only while the value is enabled and attached to an attribute.
 */
#include "engine/renderer/AttributeValue.h"

#include <cstring>
#include <new>

#include "engine/renderer/GLProgram.h"

namespace dk {

AttributeValue::AttributeValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {
    // Zeroing leaves the callback member null.
    std::memset(&_value, 0, sizeof _value);
}

AttributeValue::AttributeValue(const AttributeValue& other) {
    std::memset(&_value, 0, sizeof _value);
    copyFrom(other);
}

AttributeValue& AttributeValue::operator=(const AttributeValue& other) {
    if (this != &other) {
        // The old callback is freed before the new value is copied in.
        clear();
        copyFrom(other);
    }
    return *this;
}

AttributeValue::~AttributeValue() { clear(); }

void AttributeValue::copyFrom(const AttributeValue& other) {
    _vertexAttrib = other._vertexAttrib;
    _useCallback = other._useCallback;
    _enabled = other._enabled;
    _value = other._value;
    // If allocation fails, the callback is null and apply skips it.
    if (_useCallback && other._value.callback) _value.callback = new (std::nothrow) Callback(*other._value.callback);
}

void AttributeValue::clear() {
    if (_useCallback) delete _value.callback;
    std::memset(&_value, 0, sizeof _value);
    _useCallback = false;
}

void AttributeValue::apply() {
    if (!_enabled || !_vertexAttrib) return;
    if (_useCallback) {
        if (_value.callback) (*_value.callback)(_vertexAttrib);
        return;
    }
    // Sends the stored layout to the attribute's index.
    glVertexAttribPointer(_vertexAttrib->index, _value.pointer.size, _value.pointer.type, _value.pointer.normalized,
                          _value.pointer.stride, _value.pointer.pointer);
}

}  // namespace dk
