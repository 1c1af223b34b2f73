#pragma once
// The command renderer. Nodes queue render commands while the scene is visited; render() sorts the
// queues and runs them in a fixed order. Consecutive triangles commands of one material are merged:
// their vertices are transformed on the CPU into one large array and drawn with one call. Commands
// whose vertices land on the plane z = 0 go to the driver as compact 20-byte vertices; the others
// keep the 24-byte format. A 2D command of order 0 is transformed as it is queued, while its node is
// still in the cache (its list is never reordered, and its arrays may not change until the frame is
// rendered); the others when they are drawn. The GL buffers are sized once, grown when a flush needs
// more and written in place, so a steady frame asks the driver for no new storage.

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Mat4.h"
#include "engine/core/math/Size.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/V2F_C4B_T2F.h"
#include "engine/renderer/V3F_C4B_T2F.h"

namespace dk {

class GLProgram;
class GroupCommandManager;
class MeshCommand;
class Node;
class RenderCommand;
class TrianglesCommand;

class Renderer {
public:
    // The batching arrays: one triangles command may fill them, never more.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int DEFAULT_BATCH_CAPACITY = 500;

    // One draw call of the triangles batcher.
    struct TriangleBatch {
        TrianglesCommand* cmd = nullptr;  // the last command merged into it: its material draws the batch
        std::int32_t indicesToDraw = 0;
        std::int32_t offset = 0;  // first index in the index array
        bool flat = false;  // drawn from the compact vertices
        bool white = false;  // every vertex opaque white (flat batches only)
    };

    // Owned by the director; GL (engine) thread only.
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL buffers; called when the director receives its GL view.
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }
    // Whether batches go through vertex array objects.
    bool usesVAO() const { return _useVAO; }

    // Queues the command on the render queue on top of the group stack (0: the main queue).
    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueID);
    // The main queue at the bottom is never popped.
    void popGroup();
    int createRenderQueue();
    int getRenderQueueCount() const { return static_cast<int>(_renderGroups.size()); }
    const RenderQueue& getRenderQueue(int id) const { return _renderGroups[std::size_t(id)]; }
    // Owned by the renderer; borrowed.
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    // Sorts and draws queue 0 (groups at their commands' places), then empties every queue. Before
    // the GL view exists it only empties them.
    void render();

    // Clears colour and depth to the clear colour, with depth writes on only for the clear.
    void clear();
    // Depth testing for the 2D lists.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Whether a node of the given content size under the model-view transform can be on screen.
    // Culls only for the running scene's default camera.
    bool checkVisibility(const Mat4& transform, const Size& size);

    std::int64_t getDrawnBatches() const { return _drawnBatches; }
    std::int64_t getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(std::int64_t number) { _drawnBatches += number; }
    void addDrawnVertices(std::int64_t number) { _drawnVertices += number; }
    void clearDrawStats() {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }

    int getTriangleBatchCapacity() const { return int(_triBatchesToDraw.size()); }
    int getFilledVertexCount() const { return _filledVertex; }
    int getFilledIndexCount() const { return _filledIndex; }
    // Indices the quad index buffer holds (0 before the first batch of quads).
    int getQuadIndexCount() const { return _quadIndexCount; }
    // Bytes of GL storage behind the compact and the full vertex buffers and the index buffer; they
    // only grow.
    std::int64_t getFlatVertexBufferBytes() const { return _streams[kFlat].capacity; }
    std::int64_t getDepthVertexBufferBytes() const { return _streams[kDepth].capacity; }
    std::int64_t getIndexBufferBytes() const { return _indexBufferBytes; }
    // Whether the command's vertices, carried into world space, all lie on z = 0 (so the compact
    // vertex draws them the same).
    static bool isFlat(const TrianglesCommand* command);

    // Which nodes asked to draw, in order, for traversal tests that queue no commands.
    void recordDraw(const Node* node) { _draws.push_back(node); }
    // Borrowed pointers, valid only while those nodes live.
    const std::vector<const Node*>& getRecordedDraws() const { return _draws; }
    void clearRecordedDraws() { _draws.clear(); }

protected:
    // The two vertex formats batches are drawn in.
    enum Stream { kFlat = 0, kDepth = 1, kStreamCount = 2 };
    struct VertexStream {
        GLuint vao = 0;
        GLuint buffer = 0;
        std::int64_t capacity = 0;  // bytes of GL storage
        int vertexSize = 0;
    };

    void createBuffers();
    void createBuffersWithVAO();
    // Points the vertex attributes at the stream's buffer in its format.
    static void pointAttributes(const VertexStream& stream);
    // Makes the stream's storage hold `bytes` (grown, never shrunk); leaves its buffer bound.
    void reserveStream(VertexStream& stream, std::int64_t bytes);
    // Binds the stream for drawing: its VAO, or its buffer and attribute pointers without VAOs.
    void bindStream(const VertexStream& stream, GLuint indexBuffer);
    // The projection-only program of flat batches drawn with the standard sprite program: with the
    // colour multiply, or without it when every vertex is opaque white (null when it cannot link).
    GLProgram* flatProgram(bool white);
    void applyBatchMaterial(const TriangleBatch& batch);
    void resetQueues();
    void drawQueue(RenderQueue& queue);
    void setup2DState();
    void processCommand(RenderCommand* command);
    void processMeshCommand(MeshCommand* command);
    // A triangles command's vertices carried into world space and written to the end of its
    // format's frame array, with what batching needs to know of it.
    struct StagedTriangles {
        TrianglesCommand* cmd = nullptr;
        std::int32_t first = 0;  // first vertex in its format's frame array
        std::int32_t vertCount = 0;
        std::int32_t indexCount = 0;
        std::uint32_t material = 0;
        bool flat = false;
        bool white = false;  // every vertex opaque white (flat ones only)
        bool quad = false;  // the quad pattern
        bool batchable = false;
    };

    void processTrianglesCommand(TrianglesCommand* command);
    // Stages the command; returns its record, or -1 when it is not drawn (too large, or no memory).
    std::int32_t stageTriangles(TrianglesCommand* command);
    // Adds a staged record to the pending batches, drawing them first when they are full or when the
    // record's vertices do not follow theirs.
    void queueStaged(std::int32_t index);
    void flush();
    void drawQueuedTriangles();
    // Writes the command's vertices, carried into world space, to `out`.
    static void appendCommandGeometry(const TrianglesCommand* command, V3F_C4B_T2F* out);
    // The same in the compact format for a flat command; returns whether every vertex is opaque white.
    static bool appendFlatGeometry(const TrianglesCommand* command, V2F_C4B_T2F* out);
    // Makes the quad index buffer hold the quad pattern for at least `indexCount` indices; false when
    // it cannot.
    bool ensureQuadIndices(int indexCount);
    void closeMeshBatch();

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;
    MeshCommand* _lastBatchedMeshCommand = nullptr;
    // The frame's staged triangles, in the order staged, and their vertices by format; emptied when
    // the frame is rendered, their storage kept.
    std::vector<StagedTriangles> _staged;
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<V2F_C4B_T2F> _flatVerts;
    int _stagedVertices[kStreamCount] = {0, 0};  // filled part of each format's array
    // The pending batches: staged records [_runBegin, _runEnd), whose vertices follow each other in
    // both arrays.
    std::int32_t _runBegin = 0;
    std::int32_t _runEnd = 0;
    bool _runQuadsOnly = true;  // every pending record follows the quad pattern
    std::vector<GLushort> _indices;
    VertexStream _streams[kStreamCount];
    GLuint _buffersVBO[2] = {0, 0};  // vertices, indices
    std::int64_t _indexBufferBytes = 0;
    RefPtr<GLProgram> _flatPrograms[2];  // with colour, white
    bool _flatProgramFailed[2] = {false, false};
    // The standard sprite program the flat programs stand in for, looked up once.
    RefPtr<GLProgram> _spriteProgram;
    // The last program seen on a flat batch that is not the standard one (held so its address is
    // never taken by another program while compared).
    RefPtr<GLProgram> _otherProgram;
    // The quad pattern, uploaded once and grown when a flush needs more: batches made only of quads
    // draw from it and upload no indices.
    GLuint _quadIndexBuffer = 0;
    int _quadIndexCount = 0;
    bool _useVAO = false;
    bool _buffersCreated = false;
    std::vector<TriangleBatch> _triBatchesToDraw;  // its size is the batch capacity
    int _filledVertex = 0;
    int _filledIndex = 0;
    bool _glViewAssigned = false;
    std::int64_t _drawnBatches = 0;
    std::int64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    RefPtr<GroupCommandManager> _groupCommandManager;
    std::vector<const Node*> _draws;
};

}  // namespace dk
