#pragma once
// The triangle mesh a sprite frame or sprite draws: vertices, 16-bit indices, the rectangle and the
// file it came from. The arrays are either owned (freed with the record) or borrowed from someone
// who keeps them alive; assignment always makes an owning deep copy.
#include <string>

#include "engine/core/math/Rect.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/commands/TrianglesCommand.h"

namespace dk {

class PolygonInfo {
public:
    PolygonInfo() = default;
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Borrows the quad's four vertices with the shared indices 0, 1, 2, 3, 2, 1.
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Borrows the given arrays.
    void setTriangles(const TrianglesCommand::Triangles& triangles);

    int getVertCount() const { return triangles.vertCount; }
    int getTrianglesCount() const { return triangles.indexCount / 3; }
    bool isOwningArrays() const { return _isVertsOwner; }

    const Rect& getRect() const { return rect; }
    void setRect(const Rect& r) { rect = r; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }

    TrianglesCommand::Triangles triangles;
    Rect rect;
    std::string filename;

private:
    void releaseVertsAndIndices();

    bool _isVertsOwner = true;
};

}  // namespace dk
