#include "engine/scene/ChildWalk.h"

#include "engine/scene/Node.h"

namespace dk {

ChildWalk::ChildWalk(const Node& owner, const Vector<Node*>& list)
    : _owner(owner), _list(&list), _next(owner._childWalks), _size(list.size()) {
    owner._childWalks = this;
}

ChildWalk::~ChildWalk() {
    // Walks end in the reverse order they began, so this is almost always the head.
    ChildWalk** link = &_owner._childWalks;
    while (*link && *link != this) link = &(*link)->_next;
    if (*link) *link = _next;
}

void ChildWalk::keepCopy() {
    if (!_copy) _copy = std::make_unique<Vector<Node*>>(*_list);
}

}  // namespace dk
