#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/base/Data.h"

namespace dk {

// The storage a whole file is read into: sized once to the file's length, then filled in place.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    // Makes the buffer hold exactly n bytes, keeping the bytes it holds; false when memory runs out.
    virtual bool resize(std::size_t n) = 0;
    // The first byte, or null when the buffer is empty.
    virtual void* buffer() const = 0;
};

template <typename T>
class ResizableBufferAdapter;

template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* s) : _s(s) {}
    bool resize(std::size_t n) override {
        try {
            _s->resize(n);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    void* buffer() const override { return _s->empty() ? nullptr : _s->data(); }

private:
    std::string* _s;
};

template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* d) : _d(d) {}
    bool resize(std::size_t n) override {
        if (static_cast<int64_t>(n) == _d->getSize()) return true;
        if (n == 0) {
            _d->clear();
            return true;
        }
        void* grown = std::realloc(_d->getBytes(), n);
        if (grown == nullptr) return false;  // the old block stays with the buffer
        _d->fastSet(static_cast<unsigned char*>(grown), static_cast<int64_t>(n));
        return true;
    }
    void* buffer() const override { return _d->getBytes(); }

private:
    Data* _d;
};

}  // namespace dk
