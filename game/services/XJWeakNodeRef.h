#pragma once
// A reference to a node that does not keep it alive: it answers null once the node is destroyed, so
// a holder never reaches a node whose scene went away. Main thread only.
#include <memory>

namespace dk {
class Node;
}

// The shared cell that the node clears when it goes; the same cell for every reference to a node.
std::shared_ptr<dk::Node*> watchNodeLifetime(dk::Node* node);

template <class T>
class XJWeakNodeRef {
public:
    XJWeakNodeRef() = default;
    explicit XJWeakNodeRef(T* node) { reset(node); }

    void reset(T* node = nullptr) { cell_ = node ? watchNodeLifetime(node) : nullptr; }
    T* get() const { return cell_ && *cell_ ? static_cast<T*>(*cell_) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    XJWeakNodeRef& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

private:
    std::shared_ptr<dk::Node*> cell_;
};
