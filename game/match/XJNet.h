#pragma once
// Least stand-in for the basket's net lattice: the grid of node bodies at their places, which the
// moving hoop reads. The joints, the solid side nodes and the drawing come with the real net.
#include <memory>
#include <vector>

#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

class b2Body;
class b2World;

class XJNet : public dk::Node {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 6;

    // A new net, not autoreleased, held by a shared pointer that gives up the net's reference.
    static std::shared_ptr<XJNet> create();

    using dk::Node::init;
    // The node bodies hanging from `origin` (world points); false without a world or ptm.
    bool init(const dk::Vec2& origin, b2World* world, int ptm);

    // Row 0 at the top; left to right within a row.
    const std::vector<std::vector<b2Body*>>& getRows() const { return rows_; }

    // Where node (row, column) of a net hanging from `origin` starts, in world points.
    static dk::Vec2 nodePosition(const dk::Vec2& origin, int row, int column);

protected:
    XJNet() = default;

private:
    std::vector<std::vector<b2Body*>> rows_;
};
