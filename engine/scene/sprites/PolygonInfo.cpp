/*
 * Manages the vertex and index arrays of a mesh record. Assignment allocates new arrays and copies
 * into them. setQuad and setTriangles point at the caller's arrays and mark the record as not
 * owning them. releaseVertsAndIndices frees the arrays only when the record owns them.
 */
#include "engine/scene/sprites/PolygonInfo.h"

#include <algorithm>
#include <new>

namespace dk {

namespace {
// Index list shared by every quad set with setQuad: triangles 0, 1, 2 and 3, 2, 1 together cover
// the four corners.
unsigned short s_quadIndices[] = {0, 1, 2, 3, 2, 1};
}

// Built through assignment, so copying and assigning share one deep-copy path.
PolygonInfo::PolygonInfo(const PolygonInfo& other) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    if (this == &other) return *this;
    // Arrays this record owns are freed before being replaced; borrowed ones are left to their
    // owner.
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    // The copy owns what it allocates, even when the source only borrowed its arrays.
    _isVertsOwner = true;
    triangles = TrianglesCommand::Triangles{};
    // Negative counts in the source are treated as zero, so nothing is allocated for them.
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    if (vertCount > 0 && other.triangles.verts) {
        triangles.verts = new (std::nothrow) V3F_C4B_T2F[static_cast<std::size_t>(vertCount)];
        // If allocation fails, the count stays zero and matches the null array.
        if (triangles.verts) {
            std::copy_n(other.triangles.verts, vertCount, triangles.verts);
            triangles.vertCount = vertCount;
        }
    }
    if (indexCount > 0 && other.triangles.indices) {
        triangles.indices = new (std::nothrow) unsigned short[static_cast<std::size_t>(indexCount)];
        if (triangles.indices) {
            std::copy_n(other.triangles.indices, indexCount, triangles.indices);
            triangles.indexCount = indexCount;
        }
    }
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    _isVertsOwner = false;
    // The quad's four corners are read as an array of four vertices, in the order bottom-left,
    // bottom-right, top-left, top-right used by the shared indices.
    triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quad);
    triangles.indices = s_quadIndices;
    triangles.vertCount = 4;
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    _isVertsOwner = false;
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices() {
    // Borrowed arrays belong to someone else and are not freed here.
    if (!_isVertsOwner) return;
    delete[] triangles.verts;
    triangles.verts = nullptr;
    delete[] triangles.indices;
    triangles.indices = nullptr;
}

}  // namespace dk
