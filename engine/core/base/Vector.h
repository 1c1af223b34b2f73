#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"

namespace dk {

// Array of engine objects that holds one reference to each element: adding retains, removing and
// destroying release. Null is never stored. Elements leave the array before they are released, so a
// destructor run by the release never sees a half-updated array.
template <class T>
class Vector {
    static_assert(std::is_pointer_v<T> && std::is_convertible_v<T, const Ref*>,
                  "dk::Vector holds pointers to dk::Ref objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(std::size_t capacity) { _data.reserve(capacity); }
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Vector() { clear(); }

    Vector& operator=(const Vector& other) {
        if (this != &other) {
            // Retain the incoming elements before releasing ours: both may share objects.
            std::vector<T> incoming = other._data;
            for (T object : incoming) {
                object->retain();
            }
            std::swap(_data, incoming);
            for (T object : incoming) {
                object->release();
            }
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    std::size_t capacity() const { return _data.capacity(); }
    void reserve(std::size_t capacity) { _data.reserve(capacity); }

    // Null when the index is out of range.
    T at(std::size_t index) const { return index < _data.size() ? _data[index] : nullptr; }
    // Unchecked: the index must be below size().
    T operator[](std::size_t index) const { return _data[index]; }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }

    // Index of the first occurrence, -1 when absent.
    std::ptrdiff_t getIndex(T object) const {
        for (std::size_t i = 0; i < _data.size(); ++i) {
            if (_data[i] == object) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }
    const_iterator find(T object) const { return begin() + indexOrEnd(object); }
    iterator find(T object) { return begin() + indexOrEnd(object); }
    bool contains(T object) const { return getIndex(object) >= 0; }

    void pushBack(T object) {
        if (object == nullptr) {
            return;
        }
        _data.push_back(object);
        object->retain();
    }
    void pushBack(const Vector& other) {
        if (this == &other) {
            Vector copy(other);
            pushBack(copy);
            return;
        }
        for (T object : other._data) {
            pushBack(object);
        }
    }
    // Inserts before the index; an index past the end appends.
    void insert(std::size_t index, T object) {
        if (object == nullptr) {
            return;
        }
        if (index > _data.size()) {
            index = _data.size();
        }
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
        object->retain();
    }
    void replace(std::size_t index, T object) {
        if (object == nullptr || index >= _data.size()) {
            return;
        }
        T old = _data[index];
        _data[index] = object;
        object->retain();
        old->release();
    }

    void popBack() {
        if (_data.empty()) {
            return;
        }
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Returns the iterator after the removed element.
    iterator erase(iterator position) {
        T object = *position;
        auto index = position - _data.begin();
        _data.erase(position);
        object->release();
        return _data.begin() + index;
    }
    iterator erase(std::size_t index) {
        if (index >= _data.size()) {
            return end();
        }
        return erase(begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Removes the first occurrence, or every occurrence when asked.
    void eraseObject(T object, bool removeAll = false) {
        for (std::size_t i = 0; i < _data.size();) {
            if (_data[i] == object) {
                erase(i);
                if (!removeAll) {
                    return;
                }
            } else {
                ++i;
            }
        }
    }
    // Releases every element, first to last, and leaves the array empty.
    void clear() {
        std::vector<T> releasing = std::move(_data);
        _data.clear();
        for (T object : releasing) {
            object->release();
        }
    }

private:
    std::ptrdiff_t indexOrEnd(T object) const {
        auto index = getIndex(object);
        return index < 0 ? static_cast<std::ptrdiff_t>(_data.size()) : index;
    }
    void retainAll() {
        for (T object : _data) {
            object->retain();
        }
    }

    std::vector<T> _data;
};

}  // namespace dk
