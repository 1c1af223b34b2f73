#pragma once
// Least stand-in for the command renderer: it records which nodes asked to draw, in order, so the
// traversal can be checked before render commands exist.
#include <vector>

namespace dk {

class Node;

class Renderer {
public:
    void recordDraw(const Node* node) { _draws.push_back(node); }
    const std::vector<const Node*>& getRecordedDraws() const { return _draws; }
    void clearRecordedDraws() { _draws.clear(); }

private:
    std::vector<const Node*> _draws;
};

}  // namespace dk
