#pragma once
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"

namespace dk {

// Hash map from keys to engine objects that holds one reference to each value: inserting retains,
// erasing, replacing and destroying release. Null is never stored; looking up an absent key gives null.
template <class K, class V>
class Map {
    static_assert(std::is_pointer_v<V> && std::is_convertible_v<V, const Ref*>,
                  "dk::Map holds pointers to dk::Ref objects");

public:
    using Table = std::unordered_map<K, V>;
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() { _data.max_load_factor(1.0f); }
    Map(const Map& other) : _data(other._data) { retainAll(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~Map() { clear(); }

    Map& operator=(const Map& other) {
        if (this != &other) {
            Table incoming = other._data;
            for (auto& entry : incoming) {
                entry.second->retain();
            }
            std::swap(_data, incoming);
            for (auto& entry : incoming) {
                entry.second->release();
            }
        }
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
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

    std::size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    void reserve(std::size_t count) { _data.reserve(count); }

    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }
    bool contains(const K& key) const { return _data.find(key) != _data.end(); }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) {
            result.push_back(entry.first);
        }
        return result;
    }

    // The value is retained before the old one under the key is released, so re-inserting the same
    // object under its own key never destroys it.
    void insert(const K& key, V value) {
        if (value == nullptr) {
            return;
        }
        value->retain();
        erase(key);
        _data.emplace(key, value);
    }

    // True when an entry was found (and its value released).
    bool erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return false;
        }
        V value = it->second;
        _data.erase(it);
        value->release();
        return true;
    }
    iterator erase(const_iterator position) {
        V value = position->second;
        auto next = _data.erase(position);
        value->release();
        return next;
    }

    void clear() {
        Table releasing = std::move(_data);
        _data.clear();
        for (auto& entry : releasing) {
            entry.second->release();
        }
    }

private:
    void retainAll() {
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }

    Table _data;
};

}  // namespace dk
