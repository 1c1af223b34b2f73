#pragma once
// Least stand-in for the basket's net lattice: only the body grid that the moving hoop reads. The
// lattice itself, its joints and its drawing come with the real net.
#include <vector>

#include "engine/scene/Node.h"

class b2Body;

class XJNet : public dk::Node {
public:
    // Six rows of six bodies, row 0 at the top, each row left to right; empty until built.
    const std::vector<std::vector<b2Body*>>& getRows() const { return rows_; }

protected:
    std::vector<std::vector<b2Body*>> rows_;
};
