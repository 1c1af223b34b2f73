#pragma once
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/base/Ref.h"

namespace dk {

// Holds one reference to a Ref object: retains on copy and on taking a pointer, releases when it
// lets go. The engine's create functions answer autoreleased objects, so `RefPtr<T> p(T::create())`
// keeps the object past the pool's next clear. An object made with `new` already carries the one
// reference its maker owns: hand it over with `RefPtr<T>::adopt(new T)` so it is not counted twice.
// Like the count itself, a RefPtr belongs to the engine thread.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference to `p` (null allowed).
    explicit RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : _p(o.release()) {}
    ~RefPtr() { reset(); }

    // Takes over the reference the caller already holds (for example from `new`): no retain.
    [[nodiscard]] static RefPtr adopt(T* p) {
        RefPtr r;
        r._p = p;
        return r;
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o._p);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(_p, std::exchange(o._p, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Points at `p` (retained) and releases the old object afterwards, so resetting to the object
    // already held, or to one the old object owns, is safe.
    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(_p, p);
        if (old) old->release();
    }
    // Gives up the reference without releasing it; the caller now owns it.
    [[nodiscard]] T* release() { return std::exchange(_p, nullptr); }

    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    // Borrowed view for the engine's raw-pointer signatures. Not from a temporary: the object could
    // go with it, and adopting such a pointer would take a reference nobody holds.
    operator T*() const& { return _p; }
    operator T*() const&& = delete;

    void swap(RefPtr& o) noexcept { std::swap(_p, o._p); }

private:
    T* _p = nullptr;
};

// The object `p` retained for the caller: `auto s = dk::retained(Sprite::create(...))`.
template <class T>
RefPtr<T> retained(T* p) {
    return RefPtr<T>(p);
}

}  // namespace dk

template <class T>
struct std::hash<dk::RefPtr<T>> {
    std::size_t operator()(const dk::RefPtr<T>& p) const noexcept { return std::hash<T*>()(p.get()); }
};
