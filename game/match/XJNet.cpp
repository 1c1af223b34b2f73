/*
 * Lays the net out as a grid of kinematic bodies, one per node. Each body is placed by
 * nodePosition and converted from points to metres. The world owns the bodies, and rows_ keeps
 * them row by row, which is also why a second init is refused.
 */
#include "game/match/XJNet.h"

#include <box2d/box2d.h>

#include <new>

std::shared_ptr<XJNet> XJNet::create() {
    auto* net = new (std::nothrow) XJNet();
    if (!net) return nullptr;
    if (!net->dk::Node::init()) {
        net->release();
        return nullptr;
    }
    return std::shared_ptr<XJNet>(net, [](XJNet* n) { n->release(); });
}

dk::Vec2 XJNet::nodePosition(const dk::Vec2& origin, int row, int column) {
    const float i = static_cast<float>(row);
    const float j = static_cast<float>(column);
    // Each row lies 7 points lower, starts 2.5 points further right and spans 6.25 points less.
    // Row 0 spans x−15 to x+48, row 1 spans x−12.5 to x+44.25, and column j sits at j/6 of its
    // row's span.
    return dk::Vec2(origin.x - 15.0f + 2.5f * i + j * (63.0f - 6.25f * i) / 6.0f, origin.y - 7.0f * i);
}

bool XJNet::init(const dk::Vec2& origin, b2World* world, int ptm) {
    if (!world || ptm < 1 || !rows_.empty()) return false;
    rows_.resize(kRows);
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kColumns; ++j) {
            const dk::Vec2 p = nodePosition(origin, i, j) / static_cast<float>(ptm);
            b2BodyDef def;
            def.type = b2_kinematicBody;
            def.position.Set(p.x, p.y);
            rows_[i].push_back(world->CreateBody(&def));
        }
    }
    return true;
}
