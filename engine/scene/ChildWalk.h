#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/base/Vector.h"
#include "engine/scene/Node.h"

namespace dk {

// One walk over a child list of a node (its children, or a protected node's protected children), from
// the first to the last element as they stood when the walk began. While the list stays as it is, the
// walk reads it in place: it allocates nothing and retains nothing. Before a node removes or reorders
// elements of a list that walks are going over, it hands each of them a retained copy of the list as
// it stood (`Node::willChangeChildList`), so those walks go on over the children they started with
// and none of those is destroyed under them. Children appended meanwhile are not walked.
// Lives on the stack of the walking function; engine thread only.
class ChildWalk {
public:
    ChildWalk(const Node& owner, const Vector<Node*>& list);
    ~ChildWalk();
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

    std::size_t size() const { return _size; }
    // Borrowed; the index must be below size().
    Node* operator[](std::size_t index) const { return _copy ? (*_copy)[index] : (*_list)[index]; }

    class Iterator {
    public:
        Iterator(const ChildWalk* walk, std::size_t index) : _walk(walk), _index(index) {}
        Node* operator*() const { return (*_walk)[_index]; }
        Iterator& operator++() {
            ++_index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return _index != other._index; }

    private:
        const ChildWalk* _walk;
        std::size_t _index;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, _size}; }

private:
    friend class Node;

    // Takes the retained copy, once, before the owner changes the list.
    void keepCopy();

    const Node& _owner;
    const Vector<Node*>* _list;
    ChildWalk* _next;
    std::unique_ptr<Vector<Node*>> _copy;
    std::size_t _size;
};

}  // namespace dk
