#pragma once
// Triangles built from quads. Every quad command shares one process-wide index array holding the
// quad pattern; it grows with 25 % headroom when a command needs more than it holds.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/commands/TrianglesCommand.h"

namespace dk {

class QuadCommand : public TrianglesCommand {
public:
    // 16-bit indices address 65,536 vertices; 10,922 quads are the most whose indices fit in them.
    static constexpr std::int64_t kMaxQuads = 10922;
    static constexpr std::int32_t kMaxSharedIndices = 65536;

    QuadCommand() = default;
    ~QuadCommand() override;
    QuadCommand(const QuadCommand&) = delete;
    QuadCommand& operator=(const QuadCommand&) = delete;

    // More than kMaxQuads quads is refused with a log line: the command then draws nothing.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, std::int64_t quadCount, const Mat4& mv, std::uint32_t flags);
    // The same with the texture's GL name, then its alpha companion as the alpha texture name.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              V3F_C4B_T2F_Quad* quads, std::int64_t quadCount, const Mat4& mv, std::uint32_t flags);

    std::int32_t getIndexSize() const { return _indexSize; }

    static GLushort* sharedIndices;
    static std::int32_t sharedIndexCapacity;

private:
    bool growSharedIndices(std::int32_t count);

    std::int32_t _indexSize = -1;
    // Arrays this command took out of service; earlier commands may still point at them.
    std::vector<std::unique_ptr<GLushort[]>> _ownedIndices;
};

}  // namespace dk
