/*
 * Keeps the atlas's quads in a CPU array, mirrored in two GL buffers: `_buffersVBO[0]` holds
 * vertices and `_buffersVBO[1]` holds the indices. Edits (`updateQuad`, `insertQuad`,
 * `removeQuadAtIndex`, `getQuads`) touch only the CPU array and set `_dirty`. The next draw
 * uploads the used prefix, by mapping the buffer on the VAO path or with `glBufferSubData`
 * otherwise. `initWithTexture` chooses the path once and must run before any draw.
 * `resizeCapacity` reallocates both arrays, refills the indices and re-specifies both buffers at
 * the new size.
 */
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

namespace {
// One quad's vertices, copied and uploaded as a unit.
constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Two triangles per quad, so a draw of n quads asks for n * 6 indices.
constexpr std::size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);

// `count` is cast unsigned; every caller has already rejected negative counts.
std::size_t bytes(std::int64_t count, std::size_t each) { return static_cast<std::size_t>(count) * each; }

// With a buffer bound, GL takes offsets into it through pointer arguments.
GLvoid* byteOffset(std::size_t offset) { return reinterpret_cast<GLvoid*>(offset); }

// A zeroed array of `count` elements, or null when it cannot be allocated.
template <class T>
std::unique_ptr<T[]> zeroedArray(std::size_t count) {
    // The trailing () value-initialises, so every element starts at zero; nothrow turns a failed
    // allocation into null instead of an exception.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Grows or shrinks an array, keeping the elements that fit and zeroing any added ones. On failure
// the old array goes too; a zero count gives null and counts as success.
template <class T>
bool resizeArray(std::unique_ptr<T[]>& array, std::size_t oldCount, std::size_t newCount) {
    if (newCount == 0) {
        array.reset();
        return true;
    }
    std::unique_ptr<T[]> resized = zeroedArray<T>(newCount);
    if (!resized) {
        array.reset();
        return false;
    }
    // Copies only what fits both sizes: shrinking 10 to 4 keeps slots 0..3, and growing 4 to 10
    // keeps 4 and leaves 6 zeroed.
    if (array) std::memcpy(static_cast<void*>(resized.get()), array.get(), std::min(oldCount, newCount) * sizeof(T));
    array = std::move(resized);
    return true;
}
}  // namespace

TextureAtlas::TextureAtlas() = default;

// Deletes the buffers only if `glGenBuffers` ran; resetting the cached VAO binding keeps the cache
// from naming the deleted VAO.
TextureAtlas::~TextureAtlas() {
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_vaoName) {
        const auto& ext = Configuration::getInstance()->getGLExtensions();
        if (ext.deleteVertexArraysOES) ext.deleteVertexArraysOES(1, &_vaoName);
        GLStateCache::bindVAO(0);
    }
}

bool TextureAtlas::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    // The upper bound keeps every vertex addressable by the 16-bit indices.
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas: capacity %lld outside 0..%lld", static_cast<long long>(capacity),
            static_cast<long long>(kMaxCapacity));
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    _texture.reset(texture);

    // A capacity of 0 allocates nothing, yet buffers are still created with size 0.
    if (capacity > 0) {
        _quads = zeroedArray<V3F_C4B_T2F_Quad>(static_cast<std::size_t>(capacity));
        _indices = zeroedArray<GLushort>(static_cast<std::size_t>(capacity) * 6);
        // Either allocation failing leaves no arrays, capacity 0 and no texture.
        if (!_quads || !_indices) {
            _quads.reset();
            _indices.reset();
            _capacity = 0;
            _texture = nullptr;
            return false;
        }
    }
    setupIndices();

    auto* config = Configuration::getInstance();
    // The VAO path uploads by mapping the buffer, so it needs both extensions.
    _usesVAO = config->supportsShareableVAO() && config->supportsMapBuffer();
    if (_usesVAO) {
        createBuffersWithVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        // Specifies both buffers at full capacity, so later partial uploads of the used prefix
        // always fit.
        uploadBuffers();
    }
    // The first draw uploads whatever is in the quads.
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) { _texture.reset(texture); }

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    // The pointer allows writes the atlas cannot see, so the next draw uploads unconditionally.
    _dirty = true;
    return _quads.get();
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index) {
    if (!quad || index < 0 || index >= _capacity) {
        log("TextureAtlas: updateQuad index %lld outside capacity %lld", static_cast<long long>(index),
            static_cast<long long>(_capacity));
        return;
    }
    // Writing past the end extends the total: total 3 with index 7 gives total 8, and slots 3..6
    // keep their earlier contents.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index) {
    // An insert needs a free slot, so a full atlas rejects it even for a valid index.
    if (!quad || index < 0 || index >= _capacity || _totalQuads >= _capacity) {
        log("TextureAtlas: insertQuad index %lld with %lld of %lld quads in use", static_cast<long long>(index),
            static_cast<long long>(_totalQuads), static_cast<long long>(_capacity));
        return;
    }
    // memmove, because source and destination overlap: total 5, index 2 moves slots 2..4 to 3..5.
    if (index < _totalQuads) std::memmove(&_quads[index + 1], &_quads[index], bytes(_totalQuads - index, kQuadBytes));
    _totalQuads += 1;
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(std::int64_t index) {
    if (index < 0 || index >= _totalQuads) {
        log("TextureAtlas: removeQuadAtIndex index %lld with %lld quads in use", static_cast<long long>(index),
            static_cast<long long>(_totalQuads));
        return;
    }
    // Quads after the removed one: total 5, index 1 gives 3, moving slots 2..4 down to 1..3.
    const std::int64_t after = _totalQuads - index - 1;
    if (after > 0) std::memmove(&_quads[index], &_quads[index + 1], bytes(after, kQuadBytes));
    _totalQuads -= 1;
    _dirty = true;
}

// `_dirty` is left alone; writers through `getQuads` already set it. Example: total 5, capacity 8,
// amount 4 gives 9 and is rejected.
void TextureAtlas::addToTotalQuads(std::int64_t amount) {
    const std::int64_t total = _totalQuads + amount;
    if (total < 0 || total > _capacity) {
        log("TextureAtlas: %lld more quads would leave 0..%lld", static_cast<long long>(amount),
            static_cast<long long>(_capacity));
        return;
    }
    _totalQuads = total;
}

bool TextureAtlas::resizeCapacity(std::int64_t newCapacity) {
    // An unchanged capacity skips reallocation and upload.
    if (newCapacity == _capacity) return true;
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas: capacity %lld outside 0..%lld", static_cast<long long>(newCapacity),
            static_cast<long long>(kMaxCapacity));
        return false;
    }
    const std::int64_t oldCapacity = _capacity;
    // The total is cut before the arrays shrink: total 12 resized to 8 keeps 8.
    _totalQuads = std::min(newCapacity, _totalQuads);
    _capacity = newCapacity;

    const auto oldCount = static_cast<std::size_t>(oldCapacity);
    const auto newCount = static_cast<std::size_t>(newCapacity);
    const bool quadsOk = resizeArray(_quads, oldCount, newCount);
    // Six indices per slot, resized alongside the quads.
    const bool indicesOk = resizeArray(_indices, oldCount * 6, newCount * 6);
    if (!quadsOk || !indicesOk) {
        _quads.reset();
        _indices.reset();
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    // Slots added by growing have zeroed indices, so the whole range is refilled.
    setupIndices();
    // Both buffers take the new size; a VAO keeps pointing at the same buffer names.
    uploadBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(std::int64_t count, std::int64_t start) {
    if (count == 0) return;
    // Written as `start > capacity - count` so `start + count` is never formed. Capacity 10, count
    // 4: start 6 draws slots 6..9, start 7 is rejected.
    if (count < 0 || start < 0 || start > _capacity - count) {
        log("TextureAtlas: drawing %lld quads from %lld outside capacity %lld", static_cast<long long>(count),
            static_cast<long long>(start), static_cast<long long>(_capacity));
        return;
    }
    // The texture is bound on both paths before the draw.
    GLStateCache::bindTexture2D(_texture);
    const auto indexCount = static_cast<GLsizei>(count * 6);
    // Byte offset into the index buffer: start 3 is 3 * 12 = 36 bytes.
    GLvoid* firstIndex = byteOffset(bytes(start, kIndexBytesPerQuad));

    if (_usesVAO) {
        // Uploads only the used quads, once per change.
        if (_dirty) {
            mapAndUploadQuads();
            _dirty = false;
        }
        GLStateCache::bindVAO(_vaoName);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        // Unbinding keeps later attribute or buffer calls from altering this atlas's VAO.
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // Only the used prefix changes.
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes(_totalQuads, kQuadBytes)), _quads.get());
            _dirty = false;
        }
        GLStateCache::enableVertexAttribs(0x7);
        setVertexAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        // Leaves no buffer bound, so later code passing client-side pointers is not read as
        // offsets into these buffers.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    // Each call counts as one batch, and its vertices are the indices drawn.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count * 6);
    }
}

std::string TextureAtlas::getDescription() const {
    return "<TextureAtlas | totalQuads = " + std::to_string(_totalQuads) + ">";
}

void TextureAtlas::setupIndices() {
    // Indices cover every slot of the capacity, not just the used ones, so they never change
    // between resizes.
    if (_indices && _capacity > 0) fillQuadIndices(_indices.get(), 0, _capacity);
}

void TextureAtlas::setVertexAttribPointers() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    // Position as 3 floats, colour as 4 bytes normalised to 0..1, texture coordinates as 2 floats,
    // each at its offset within one interleaved vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(V3F_C4B_T2F, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteOffset(offsetof(V3F_C4B_T2F, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(V3F_C4B_T2F, texCoord)));
}

void TextureAtlas::createBuffersWithVAO() {
    // While this VAO is bound, it records the attribute setup and the element buffer binding made
    // below.
    Configuration::getInstance()->getGLExtensions().genVertexArraysOES(1, &_vaoName);
    GLStateCache::bindVAO(_vaoName);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // `_quads` is null for capacity 0; GL then only sizes the buffer.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), _quads.get(), GL_DYNAMIC_DRAW);
    // Straight to GL, not through the cache: these belong to the VAO, not to the default state.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setVertexAttribPointers();

    // The element buffer binding is stored in the VAO, so draws need only bind the VAO.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kIndexBytesPerQuad)), _indices.get(),
                 GL_STATIC_DRAW);

    // The VAO is unbound first, so the element buffer unbind that follows does not clear it from
    // the VAO.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::uploadBuffers() {
    // With no VAO bound, the index buffer binding below cannot replace the one stored in this
    // atlas's VAO.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), _quads.get(), GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kIndexBytesPerQuad)), _indices.get(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapAndUploadQuads() {
    const auto& ext = Configuration::getInstance()->getGLExtensions();
    const auto used = static_cast<GLsizeiptr>(bytes(_totalQuads, kQuadBytes));
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Orphan the old storage so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), nullptr, GL_DYNAMIC_DRAW);
    // Mapping is an extension entry point and may be absent; null selects the direct upload.
    void* mapped = ext.mapBufferOES ? ext.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
    if (mapped) {
        // With no quads in use nothing is copied, but the buffer is still unmapped.
        if (used > 0) std::memcpy(mapped, _quads.get(), static_cast<std::size_t>(used));
        ext.unmapBufferOES(GL_ARRAY_BUFFER);
    } else if (used > 0) {
        // The driver refused the mapping: upload the same bytes directly.
        glBufferSubData(GL_ARRAY_BUFFER, 0, used, _quads.get());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace dk
