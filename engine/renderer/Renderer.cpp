#include "engine/renderer/Renderer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vec4.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderCamera.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/commands/BatchCommand.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/commands/GroupCommandManager.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/renderer/commands/PrimitiveCommand.h"
#include "engine/renderer/commands/TrianglesCommand.h"

namespace dk {

namespace {
constexpr GLsizei kVertexSize = sizeof(V3F_C4B_T2F);

void setVertexAttribPointers(const void* base) {
    const auto* bytes = static_cast<const char*>(base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, kVertexSize,
                          bytes + offsetof(V3F_C4B_T2F, position));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexSize,
                          bytes + offsetof(V3F_C4B_T2F, color));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kVertexSize,
                          bytes + offsetof(V3F_C4B_T2F, texCoord));
}

void setFlatAttribPointers(const void* base) {
    constexpr GLsizei kFlatSize = sizeof(V2F_C4B_T2F);
    const auto* bytes = static_cast<const char*>(base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, kFlatSize,
                          bytes + offsetof(V2F_C4B_T2F, vertices));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kFlatSize,
                          bytes + offsetof(V2F_C4B_T2F, colors));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, kFlatSize,
                          bytes + offsetof(V2F_C4B_T2F, texCoords));
}

RenderState::StateBlock* mirror() { return RenderState::StateBlock::getDefault(); }

// The quad index buffer starts with room for this many quads and doubles as batches need more.
constexpr int kFirstQuadIndexQuads = 256;
// A vertex buffer's first storage when it is created empty; it doubles as flushes need more.
constexpr std::int64_t kFirstStreamBytes = 64 * 1024;

const std::string kSpriteProgramKey = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;

// One command never fills more than the whole batch arrays: a larger one would write past them.
bool fitsBatchArrays(const TrianglesCommand::Triangles& t) {
    return t.vertCount <= Renderer::VBO_SIZE && t.indexCount <= Renderer::INDEX_VBO_SIZE;
}
}  // namespace

Renderer::Renderer()
    : _verts(VBO_SIZE), _flatVerts(VBO_SIZE), _indices(INDEX_VBO_SIZE), _triBatchesToDraw(DEFAULT_BATCH_CAPACITY) {
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _staged.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _streams[kFlat].vertexSize = sizeof(V2F_C4B_T2F);
    _streams[kDepth].vertexSize = sizeof(V3F_C4B_T2F);
    _groupCommandManager = RefPtr<GroupCommandManager>::adopt(new (std::nothrow) GroupCommandManager(this));
}

Renderer::~Renderer() {
    _renderGroups.clear();
    _groupCommandManager = nullptr;
    if (_buffersCreated) {
        glDeleteBuffers(2, _buffersVBO);
        glDeleteBuffers(1, &_streams[kFlat].buffer);
        if (_quadIndexBuffer) glDeleteBuffers(1, &_quadIndexBuffer);
        if (_useVAO) {
            if (Configuration* conf = Configuration::getInstance()) {
                if (conf->getGLExtensions().deleteVertexArraysOES) {
                    for (VertexStream& stream : _streams) conf->getGLExtensions().deleteVertexArraysOES(1, &stream.vao);
                }
            }
            GLStateCache::bindVAO(0);
        }
    }
}

namespace {
// The software rasteriser bins every frame's triangles into memory it frees once the frame is drawn
// (a few hundred bytes a sprite). With glibc's default thresholds that memory goes back to the kernel
// at the end of each frame and faults in again, page by page, during the next. Unless the process was
// started with malloc tunables of its own, freed memory stays in the process (up to 256 MiB at the top
// of the heap). Large blocks keep coming from their own mappings, given back when freed: the decoded
// pictures of start-up would otherwise stay in the heap after their textures took them.
void keepFrameMemory() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.")) return;
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}
}  // namespace

void Renderer::initGLView() {
    // The buffers outlive a change of view: the context stays the same.
    if (!_buffersCreated) {
        keepFrameMemory();
        createBuffers();
    }
    _glViewAssigned = true;
}

void Renderer::createBuffers() {
    Configuration* conf = Configuration::getInstance();
    _useVAO = conf && conf->supportsShareableVAO();
    if (_useVAO) {
        createBuffersWithVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        glGenBuffers(1, &_streams[kFlat].buffer);
    }
    _streams[kDepth].buffer = _buffersVBO[0];
    _buffersCreated = true;
}

void Renderer::createBuffersWithVAO() {
    const GLExtensions& ext = Configuration::getInstance()->getGLExtensions();
    ext.genVertexArraysOES(1, &_streams[kDepth].vao);
    GLStateCache::bindVAO(_streams[kDepth].vao);

    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Storage only: no vertex in it is drawn before a flush has written it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(V3F_C4B_T2F) * VBO_SIZE), nullptr, GL_DYNAMIC_DRAW);
    _streams[kDepth].capacity = std::int64_t(sizeof(V3F_C4B_T2F) * VBO_SIZE);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexAttribPointers(nullptr);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(GLushort) * _indices.size()), _indices.data(),
                 GL_STATIC_DRAW);
    _indexBufferBytes = std::int64_t(sizeof(GLushort) * _indices.size());

    // The compact format has a VAO of its own over its own buffer, which gets storage at its first flush.
    ext.genVertexArraysOES(1, &_streams[kFlat].vao);
    GLStateCache::bindVAO(_streams[kFlat].vao);
    glGenBuffers(1, &_streams[kFlat].buffer);
    glBindBuffer(GL_ARRAY_BUFFER, _streams[kFlat].buffer);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setFlatAttribPointers(nullptr);

    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::pointAttributes(const VertexStream& stream) {
    if (stream.vertexSize == int(sizeof(V2F_C4B_T2F)))
        setFlatAttribPointers(nullptr);
    else
        setVertexAttribPointers(nullptr);
}

void Renderer::reserveStream(VertexStream& stream, std::int64_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
    if (bytes <= stream.capacity) return;
    const std::int64_t most = std::int64_t(VBO_SIZE) * stream.vertexSize;
    const std::int64_t grown = std::min(most, std::max({bytes, stream.capacity * 2, kFirstStreamBytes}));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(grown), nullptr, GL_DYNAMIC_DRAW);
    stream.capacity = grown;
}

void Renderer::bindStream(const VertexStream& stream, GLuint indexBuffer) {
    if (_useVAO) {
        GLStateCache::bindVAO(stream.vao);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer);
        GLStateCache::enableVertexAttribs(7);
        pointAttributes(stream);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void Renderer::addCommand(RenderCommand* command) {
    if (!command) return;
    const int id = _commandGroupStack.back();
    if (id < 0 || std::size_t(id) >= _renderGroups.size()) return;
    std::int32_t staged = -1;
    // Before the view exists the frame is only emptied, so nothing is staged for it. One too large
    // for the batch arrays is refused, with its log line, when it is drawn.
    if (_glViewAssigned && command->getType() == RenderCommand::Type::TRIANGLES &&
        RenderQueue::groupOf(command) == RenderQueue::ZERO_Z) {
        auto* triangles = static_cast<TrianglesCommand*>(command);
        if (fitsBatchArrays(triangles->getTriangles())) {
            staged = stageTriangles(triangles);
            if (staged < 0) return;
        }
    }
    _renderGroups[std::size_t(id)].add(command, staged);
}

void Renderer::pushGroup(int renderQueueID) { _commandGroupStack.push_back(renderQueueID); }

void Renderer::popGroup() {
    if (_commandGroupStack.size() > 1) _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue() {
    _renderGroups.emplace_back();
    return int(_renderGroups.size()) - 1;
}

void Renderer::render() {
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderGroups) queue.sort();
        drawQueue(_renderGroups[0]);
    }
    resetQueues();
}

void Renderer::resetQueues() {
    for (RenderQueue& queue : _renderGroups) queue.clear();
    _staged.clear();
    _stagedVertices[kFlat] = 0;
    _stagedVertices[kDepth] = 0;
    _runBegin = 0;
    _runEnd = 0;
    _runQuadsOnly = true;
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::setup2DState() {
    if (_isDepthTestFor2D) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glEnable(GL_BLEND);
    if (auto* block = mirror()) {
        block->setDepthTest(_isDepthTestFor2D);
        block->setDepthWrite(_isDepthTestFor2D);
        block->setBlend(true);
    }
    glDisable(GL_CULL_FACE);
    if (auto* block = mirror()) block->setCullFace(false);
}

void Renderer::drawQueue(RenderQueue& queue) {
    queue.saveGLState();

    const auto runList = [this, &queue](RenderQueue::Group group) {
        const std::vector<RenderCommand*>& list = queue.getSubQueue(group);
        if (group == RenderQueue::ZERO_Z) {
            // Staged commands are not read again: their records and vertices say all a batch needs.
            const std::vector<std::int32_t>& staged = queue.getZeroStaged();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (staged[i] >= 0) {
                    closeMeshBatch();
                    queueStaged(staged[i]);
                } else {
                    processCommand(list[i]);
                }
            }
        } else {
            // Commands live in their nodes, all over the heap: asking for the next ones early hides
            // most of the wait for their memory.
            constexpr std::size_t kAhead = 8;
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead]);
                processCommand(list[i]);
            }
        }
        flush();
    };

    if (queue.getSubQueueSize(RenderQueue::NEGATIVE_Z) > 0) {
        setup2DState();
        runList(RenderQueue::NEGATIVE_Z);
    }
    if (queue.getSubQueueSize(RenderQueue::OPAQUE_3D) > 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        if (auto* block = mirror()) {
            block->setDepthTest(true);
            block->setDepthWrite(true);
            block->setBlend(false);
            block->setCullFace(true);
        }
        runList(RenderQueue::OPAQUE_3D);
    }
    if (queue.getSubQueueSize(RenderQueue::TRANSPARENT_3D) > 0) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        if (auto* block = mirror()) {
            block->setDepthTest(true);
            block->setDepthWrite(false);
            block->setBlend(true);
            block->setCullFace(true);
        }
        runList(RenderQueue::TRANSPARENT_3D);
    }
    if (queue.getSubQueueSize(RenderQueue::ZERO_Z) > 0) {
        setup2DState();
        runList(RenderQueue::ZERO_Z);
    }
    if (queue.getSubQueueSize(RenderQueue::POSITIVE_Z) > 0) {
        setup2DState();
        runList(RenderQueue::POSITIVE_Z);
    }

    queue.restoreGLState();
}

void Renderer::processCommand(RenderCommand* command) {
    switch (command->getType()) {
        case RenderCommand::Type::CUSTOM:
            flush();
            static_cast<CustomCommand*>(command)->execute();
            break;
        case RenderCommand::Type::BATCH:
            flush();
            static_cast<BatchCommand*>(command)->execute();
            break;
        case RenderCommand::Type::GROUP: {
            flush();
            const int id = static_cast<GroupCommand*>(command)->getRenderQueueID();
            if (id >= 0 && std::size_t(id) < _renderGroups.size()) drawQueue(_renderGroups[std::size_t(id)]);
            break;
        }
        case RenderCommand::Type::MESH:
            processMeshCommand(static_cast<MeshCommand*>(command));
            break;
        case RenderCommand::Type::PRIMITIVE:
            flush();
            static_cast<PrimitiveCommand*>(command)->execute();
            break;
        case RenderCommand::Type::TRIANGLES:
            processTrianglesCommand(static_cast<TrianglesCommand*>(command));
            break;
        default:
            break;  // unknown types are skipped without flushing
    }
}

void Renderer::closeMeshBatch() {
    if (!_lastBatchedMeshCommand) return;
    _lastBatchedMeshCommand->postBatchDraw();
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::processMeshCommand(MeshCommand* command) {
    drawQueuedTriangles();
    if (!command->isSkipBatching() && _lastBatchedMeshCommand &&
        _lastBatchedMeshCommand->getMaterialID() == command->getMaterialID()) {
        command->batchDraw();
        return;
    }
    closeMeshBatch();
    if (command->isSkipBatching()) {
        command->execute();
    } else {
        command->preBatchDraw();
        command->batchDraw();
        _lastBatchedMeshCommand = command;
    }
}

void Renderer::processTrianglesCommand(TrianglesCommand* command) {
    closeMeshBatch();
    const TrianglesCommand::Triangles& t = command->getTriangles();
    if (!fitsBatchArrays(t)) {
        log("Renderer: triangles command of %d vertices and %d indices is larger than the batch arrays (%d, %d); "
            "not drawn",
            int(t.vertCount), int(t.indexCount), VBO_SIZE, INDEX_VBO_SIZE);
        return;
    }
    const std::int32_t staged = stageTriangles(command);
    if (staged >= 0) queueStaged(staged);
}

std::int32_t Renderer::stageTriangles(TrianglesCommand* command) {
    const TrianglesCommand::Triangles& t = command->getTriangles();
    StagedTriangles record;
    record.cmd = command;
    record.vertCount = t.vertCount;
    record.indexCount = t.indexCount;
    record.material = command->getMaterialId();
    record.flat = isFlat(command);
    record.quad = command->isQuadPattern();
    record.batchable = !command->isSkipBatching();
    const int stream = record.flat ? kFlat : kDepth;
    record.first = _stagedVertices[stream];
    const std::size_t needed = std::size_t(record.first) + std::size_t(std::max(0, t.vertCount));
    try {
        // Grown rarely and kept: a steady frame stages into storage it already has.
        if (record.flat && needed > _flatVerts.size())
            _flatVerts.resize(std::max(needed, _flatVerts.size() * 2));
        else if (!record.flat && needed > _verts.size())
            _verts.resize(std::max(needed, _verts.size() * 2));
        _staged.push_back(record);
    } catch (const std::bad_alloc&) {
        log("Renderer: no memory to stage %d vertices; the command is not drawn", int(t.vertCount));
        return -1;
    }
    StagedTriangles& stored = _staged.back();
    if (record.flat)
        stored.white = appendFlatGeometry(command, _flatVerts.data() + record.first);
    else
        appendCommandGeometry(command, _verts.data() + record.first);
    _stagedVertices[stream] = int(needed);
    return std::int32_t(_staged.size() - 1);
}

void Renderer::queueStaged(std::int32_t index) {
    const StagedTriangles& record = _staged[std::size_t(index)];
    // The pending vertices go to the driver as one block of each array: a record that does not
    // follow them starts a block of its own.
    if (_runEnd != _runBegin &&
        (index != _runEnd || _filledVertex + record.vertCount > VBO_SIZE ||
         _filledIndex + record.indexCount > INDEX_VBO_SIZE))
        drawQueuedTriangles();
    if (_runEnd == _runBegin) _runBegin = index;
    _runEnd = index + 1;
    _runQuadsOnly = _runQuadsOnly && record.quad;
    _filledVertex += record.vertCount;
    _filledIndex += record.indexCount;
}

void Renderer::flush() {
    drawQueuedTriangles();
    closeMeshBatch();
}

bool Renderer::isFlat(const TrianglesCommand* command) {
    const float* m = command->getModelView().m;
    if (m[2] != 0.0f || m[6] != 0.0f || m[14] != 0.0f) return false;
    if (m[10] == 0.0f) return true;
    const TrianglesCommand::Triangles& t = command->getTriangles();
    for (int i = 0; i < t.vertCount; ++i) {
        if (t.verts[i].position.z != 0.0f) return false;
    }
    return true;
}

void Renderer::appendCommandGeometry(const TrianglesCommand* command, V3F_C4B_T2F* out) {
    const TrianglesCommand::Triangles& t = command->getTriangles();
    const float* m = command->getModelView().m;
    for (int i = 0; i < t.vertCount; ++i) {
        V3F_C4B_T2F v = t.verts[i];
        const float x = v.position.x, y = v.position.y, z = v.position.z;
        v.position.x = x * m[0] + y * m[4] + z * m[8] + m[12];
        v.position.y = x * m[1] + y * m[5] + z * m[9] + m[13];
        v.position.z = x * m[2] + y * m[6] + z * m[10] + m[14];
        out[i] = v;
    }
}

bool Renderer::appendFlatGeometry(const TrianglesCommand* command, V2F_C4B_T2F* out) {
    const TrianglesCommand::Triangles& t = command->getTriangles();
    const float* m = command->getModelView().m;
    // x and y as the full format computes them; z is 0 for every vertex of a flat command.
    std::uint32_t colours = 0xffffffffu;
    for (int i = 0; i < t.vertCount; ++i) {
        const V3F_C4B_T2F& v = t.verts[i];
        const float x = v.position.x, y = v.position.y, z = v.position.z;
        V2F_C4B_T2F flat;
        flat.vertices.x = x * m[0] + y * m[4] + z * m[8] + m[12];
        flat.vertices.y = x * m[1] + y * m[5] + z * m[9] + m[13];
        flat.colors = v.color;
        flat.texCoords = v.texCoord;
        out[i] = flat;
        std::uint32_t colour = 0;
        std::memcpy(&colour, &v.color, sizeof colour);
        colours &= colour;
    }
    return colours == 0xffffffffu;
}

bool Renderer::ensureQuadIndices(int indexCount) {
    if (indexCount <= _quadIndexCount) return true;
    constexpr int kMostQuads = INDEX_VBO_SIZE / 6;  // 16,384 quads address all 65,536 vertices
    int quads = std::max(kFirstQuadIndexQuads, _quadIndexCount / 6 * 2);
    while (quads * 6 < indexCount && quads < kMostQuads) quads *= 2;
    quads = std::min(quads, kMostQuads);
    if (quads * 6 < indexCount) return false;
    const std::unique_ptr<GLushort[]> pattern(new (std::nothrow) GLushort[std::size_t(quads) * 6]);
    if (!pattern) return false;
    fillQuadIndices(pattern.get(), 0, quads);
    if (!_quadIndexBuffer) glGenBuffers(1, &_quadIndexBuffer);
    // Not through a vertex array object: the binding would land in it.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(GLushort)) * quads * 6, pattern.get(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    _quadIndexCount = quads * 6;
    return true;
}

GLProgram* Renderer::flatProgram(bool white) {
    const int which = white ? 1 : 0;
    if (!_flatPrograms[which] && !_flatProgramFailed[which]) {
        GLProgram* program = white
            ? GLProgram::createWithSource(shaders::positionTexture2DVert, shaders::positionTextureFrag)
            : GLProgram::createWithSource(shaders::positionTextureColor2DVert, shaders::positionTextureColorFrag);
        _flatPrograms[which] = RefPtr<GLProgram>(program);
        _flatProgramFailed[which] = program == nullptr;
    }
    return _flatPrograms[which].get();
}

void Renderer::applyBatchMaterial(const TriangleBatch& batch) {
    TrianglesCommand* cmd = batch.cmd;
    GLProgramState* state = cmd->getGLProgramState();
    // A flat batch of the standard sprite program draws the same picture with a program that reads
    // two position components and, when every vertex is opaque white, skips the colour multiply.
    if (batch.flat && state && cmd->getAlphaTextureID() == 0) {
        GLProgram* program = state->getGLProgram();
        if (program && program != _spriteProgram.get() && program != _otherProgram.get()) {
            GLProgramCache* cache = GLProgramCache::getInstance();
            if (cache && cache->getGLProgram(kSpriteProgramKey) == program)
                _spriteProgram = RefPtr<GLProgram>(program);
            else
                _otherProgram = RefPtr<GLProgram>(program);
        }
        if (program && program == _spriteProgram.get()) {
            if (GLProgram* flat = flatProgram(batch.white)) {
                GLStateCache::bindTexture2D(cmd->getTextureID());
                GLStateCache::blendFunc(cmd->getBlendType().src, cmd->getBlendType().dst);
                flat->use();
                flat->setBuiltinUniforms(cmd->getModelView());
                return;
            }
        }
    }
    cmd->applyMaterial();
}

void Renderer::drawQueuedTriangles() {
    if (_runEnd == _runBegin) return;

    // A flush of quads only has the quad pattern for indices: it draws from the quad index buffer.
    bool quadsOnly = _runQuadsOnly;
    if (quadsOnly && !ensureQuadIndices(_filledIndex)) quadsOnly = false;

    // The pending records' vertices were staged one after the other in each format's array: each
    // array's block goes to the driver as it is, vertices numbered from the block's start. The GL
    // buffers keep their storage from flush to flush and take the blocks in place (a mapping costs
    // this driver more than the copy).
    int base[kStreamCount] = {-1, -1};
    int streamFilled[kStreamCount] = {0, 0};
    int filledIndex = 0;
    _triBatchesToDraw[0] = TriangleBatch{};
    int batch = 0;
    bool first = true;
    bool previousFlat = false;
    std::int64_t prevMaterialID = -1;

    for (std::int32_t r = _runBegin; r < _runEnd; ++r) {
        const StagedTriangles& record = _staged[std::size_t(r)];
        const int stream = record.flat ? kFlat : kDepth;
        if (base[stream] < 0) base[stream] = record.first;
        const int firstVertex = record.first - base[stream];
        // Vertices are numbered within their format's block; so are the quad pattern's indices.
        const std::int32_t offset = quadsOnly ? firstVertex / 4 * 6 : filledIndex;
        if (!quadsOnly) {
            const unsigned short* indices = record.cmd->getTriangles().indices;
            GLushort* indexOut = _indices.data() + filledIndex;
            for (int k = 0; k < record.indexCount; ++k) indexOut[k] = GLushort(indices[k] + firstVertex);
        }
        filledIndex += record.indexCount;
        streamFilled[stream] += record.vertCount;

        const std::int32_t count = record.indexCount;
        const std::int64_t material = record.material;
        TriangleBatch& current = _triBatchesToDraw[batch];
        if (record.batchable && first) {
            current = TriangleBatch{record.cmd, count, offset, record.flat, record.white};
            prevMaterialID = material;
        } else if (record.batchable && material == prevMaterialID && record.flat == previousFlat) {
            current.indicesToDraw += count;
            current.cmd = record.cmd;
            current.white = current.white && record.white;
        } else {
            if (!first) ++batch;
            _triBatchesToDraw[batch] = TriangleBatch{record.cmd, count, offset, record.flat, record.white};
            // A command that skips batching never merges, nor does the next one with it.
            prevMaterialID = record.batchable ? material : -1;
        }
        previousFlat = record.flat;

        if (batch + 1 >= getTriangleBatchCapacity()) {
            const int capacity = int(float(getTriangleBatchCapacity()) * 1.4f);
            bool grown = true;
            try {
                _triBatchesToDraw.resize(std::size_t(capacity));
            } catch (const std::bad_alloc&) {
                grown = false;
            }
            if (!grown) {
                // Out of memory: draw nothing rather than write past the batch array.
                log("Renderer: no memory for %d triangle batches", capacity);
                _runBegin = _runEnd;
                _runQuadsOnly = true;
                _filledVertex = 0;
                _filledIndex = 0;
                return;
            }
        }
        first = false;
    }

    for (int s = 0; s < kStreamCount; ++s) {
        if (streamFilled[s] == 0) continue;
        const std::int64_t bytes = std::int64_t(streamFilled[s]) * _streams[s].vertexSize;
        reserveStream(_streams[s], bytes);
        const void* staging = s == kFlat ? static_cast<const void*>(_flatVerts.data() + base[s])
                                         : static_cast<const void*>(_verts.data() + base[s]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), staging);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GLuint indexBuffer = _quadIndexBuffer;
    if (!quadsOnly) {
        // Not through a vertex array object: the binding would land in it.
        GLStateCache::bindVAO(0);
        indexBuffer = _buffersVBO[1];
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        const std::int64_t bytes = std::int64_t(sizeof(GLushort)) * filledIndex;
        if (bytes > _indexBufferBytes) {
            const std::int64_t most = std::int64_t(sizeof(GLushort)) * INDEX_VBO_SIZE;
            _indexBufferBytes = std::min(most, std::max({bytes, _indexBufferBytes * 2, kFirstStreamBytes}));
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indexBufferBytes), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes), _indices.data());
    }

    int boundStream = -1;
    for (int i = 0; i <= batch; ++i) {
        const TriangleBatch& b = _triBatchesToDraw[i];
        const int stream = b.flat ? kFlat : kDepth;
        if (stream != boundStream) {
            bindStream(_streams[stream], indexBuffer);
            boundStream = stream;
        }
        applyBatchMaterial(b);
        glDrawElements(GL_TRIANGLES, GLsizei(b.indicesToDraw), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(std::uintptr_t(b.offset) * sizeof(GLushort)));
        _drawnBatches += 1;
        _drawnVertices += b.indicesToDraw;
    }

    if (_useVAO) {
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    _runBegin = _runEnd;
    _runQuadsOnly = true;
    _filledVertex = 0;
    _filledIndex = 0;
}

void Renderer::clear() {
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    if (auto* block = mirror()) block->setDepthWrite(false);
}

void Renderer::setDepthTest(bool enable) {
    if (enable) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        if (auto* block = mirror()) {
            block->setDepthTest(true);
            block->setDepthFunction(GL_LEQUAL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        if (auto* block = mirror()) block->setDepthTest(false);
    }
    _isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) {
    // Only the running scene's default camera culls; no running scene means no such camera.
    const RenderCamera* camera = RenderCamera::getVisiting();
    if (!camera || !camera->isRunningSceneCamera()) return true;
    const RenderCamera::CullView& view = camera->getCullView();

    // The centre of the content in the world, then where it lands on the window.
    const float hx = size.width * 0.5f;
    const float hy = size.height * 0.5f;
    const float* m = transform.m;
    const float cx = hx * m[0] + hy * m[4] + m[12];
    const float cy = hx * m[1] + hy * m[5] + m[13];
    const float cz = hx * m[2] + hy * m[6] + m[14];
    const float* p = view.viewProjection.m;
    const float clipX = cx * p[0] + cy * p[4] + cz * p[8] + p[12];
    const float clipY = cx * p[1] + cy * p[5] + cz * p[9] + p[13];
    const float clipW = cx * p[3] + cy * p[7] + cz * p[11] + p[15];
    const float sx = view.winSize.width * (clipX / clipW + 1.0f) * 0.5f;
    const float sy = view.winSize.height * (clipY / clipW + 1.0f) * 0.5f;

    // The visible rectangle grown by the content's half extent on screen.
    const float ew = std::max(std::fabs(m[0] * hx + m[4] * hy), std::fabs(m[0] * hx - m[4] * hy));
    const float eh = std::max(std::fabs(m[1] * hx + m[5] * hy), std::fabs(m[1] * hx - m[5] * hy));
    const Rect& visible = view.visible;
    return sx >= visible.origin.x - ew && sx <= visible.origin.x + visible.size.width + ew &&
        sy >= visible.origin.y - eh && sy <= visible.origin.y + visible.size.height + eh;
}

}  // namespace dk
