#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace dk {

namespace {
constexpr std::size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr std::size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);

std::size_t bytes(std::int64_t count, std::size_t each) { return static_cast<std::size_t>(count) * each; }

GLvoid* byteOffset(std::size_t offset) { return reinterpret_cast<GLvoid*>(offset); }

// Grows or shrinks a malloc'ed block, zeroing any added bytes. On failure the old block is freed
// too, so nothing leaks; a zero size gives null and counts as success.
bool resizeBlock(void*& block, std::size_t oldBytes, std::size_t newBytes) {
    if (newBytes == 0) {
        std::free(block);
        block = nullptr;
        return true;
    }
    void* grown = std::realloc(block, newBytes);
    if (!grown) {
        std::free(block);
        block = nullptr;
        return false;
    }
    if (newBytes > oldBytes) std::memset(static_cast<char*>(grown) + oldBytes, 0, newBytes - oldBytes);
    block = grown;
    return true;
}
}  // namespace

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    std::free(_quads);
    std::free(_indices);
    if (_buffersVBO[0] || _buffersVBO[1]) glDeleteBuffers(2, _buffersVBO);
    if (_vaoName) {
        const auto& ext = Configuration::getInstance()->getGLExtensions();
        if (ext.deleteVertexArraysOES) ext.deleteVertexArraysOES(1, &_vaoName);
        GLStateCache::bindVAO(0);
    }
    if (_texture) _texture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, std::int64_t capacity) {
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas: capacity %lld outside 0..%lld", static_cast<long long>(capacity),
            static_cast<long long>(kMaxCapacity));
        return false;
    }
    _totalQuads = 0;
    _capacity = capacity;
    _texture = texture;
    if (_texture) _texture->retain();

    if (capacity > 0) {
        _quads = static_cast<V3F_C4B_T2F_Quad*>(std::malloc(bytes(capacity, kQuadBytes)));
        _indices = static_cast<GLushort*>(std::malloc(bytes(capacity, kIndexBytesPerQuad)));
        if (!_quads || !_indices) {
            std::free(_quads);
            std::free(_indices);
            _quads = nullptr;
            _indices = nullptr;
            _capacity = 0;
            if (_texture) _texture->release();
            _texture = nullptr;
            return false;
        }
        std::memset(static_cast<void*>(_quads), 0, bytes(capacity, kQuadBytes));
        std::memset(_indices, 0, bytes(capacity, kIndexBytesPerQuad));
    }
    setupIndices();

    auto* config = Configuration::getInstance();
    _usesVAO = config->supportsShareableVAO() && config->supportsMapBuffer();
    if (_usesVAO) {
        createBuffersWithVAO();
    } else {
        glGenBuffers(2, _buffersVBO);
        uploadBuffers();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) {
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
}

V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads;
}

void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index) {
    if (!quad || index < 0 || index >= _capacity) {
        log("TextureAtlas: updateQuad index %lld outside capacity %lld", static_cast<long long>(index),
            static_cast<long long>(_capacity));
        return;
    }
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index) {
    if (!quad || index < 0 || index >= _capacity || _totalQuads >= _capacity) {
        log("TextureAtlas: insertQuad index %lld with %lld of %lld quads in use", static_cast<long long>(index),
            static_cast<long long>(_totalQuads), static_cast<long long>(_capacity));
        return;
    }
    if (index < _totalQuads) std::memmove(_quads + index + 1, _quads + index, bytes(_totalQuads - index, kQuadBytes));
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
    const std::int64_t after = _totalQuads - index - 1;
    if (after > 0) std::memmove(_quads + index, _quads + index + 1, bytes(after, kQuadBytes));
    _totalQuads -= 1;
    _dirty = true;
}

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
    if (newCapacity == _capacity) return true;
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas: capacity %lld outside 0..%lld", static_cast<long long>(newCapacity),
            static_cast<long long>(kMaxCapacity));
        return false;
    }
    const std::int64_t oldCapacity = _capacity;
    _totalQuads = std::min(newCapacity, _totalQuads);
    _capacity = newCapacity;

    void* quads = _quads;
    void* indices = _indices;
    _quads = nullptr;
    _indices = nullptr;
    const bool quadsOk = resizeBlock(quads, bytes(oldCapacity, kQuadBytes), bytes(newCapacity, kQuadBytes));
    const bool indicesOk =
        resizeBlock(indices, bytes(oldCapacity, kIndexBytesPerQuad), bytes(newCapacity, kIndexBytesPerQuad));
    if (!quadsOk || !indicesOk) {
        std::free(quads);
        std::free(indices);
        _totalQuads = 0;
        _capacity = 0;
        return false;
    }
    _quads = static_cast<V3F_C4B_T2F_Quad*>(quads);
    _indices = static_cast<GLushort*>(indices);
    setupIndices();
    // Both buffers take the new size; a VAO keeps pointing at the same buffer names.
    uploadBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(std::int64_t count, std::int64_t start) {
    if (count == 0) return;
    if (count < 0 || start < 0 || start > _capacity - count) {
        log("TextureAtlas: drawing %lld quads from %lld outside capacity %lld", static_cast<long long>(count),
            static_cast<long long>(start), static_cast<long long>(_capacity));
        return;
    }
    GLStateCache::bindTexture2D(_texture);
    const auto indexCount = static_cast<GLsizei>(count * 6);
    GLvoid* firstIndex = byteOffset(bytes(start, kIndexBytesPerQuad));

    if (_usesVAO) {
        if (_dirty) {
            mapAndUploadQuads();
            _dirty = false;
        }
        GLStateCache::bindVAO(_vaoName);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // Only the used prefix changes.
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes(_totalQuads, kQuadBytes)), _quads);
            _dirty = false;
        }
        GLStateCache::enableVertexAttribs(0x7);
        setVertexAttribPointers();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }

    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(count * 6);
    }
}

std::string TextureAtlas::getDescription() const {
    return "<TextureAtlas | totalQuads = " + std::to_string(_totalQuads) + ">";
}

void TextureAtlas::setupIndices() {
    if (_indices && _capacity > 0) fillQuadIndices(_indices, 0, _capacity);
}

void TextureAtlas::setVertexAttribPointers() {
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(V3F_C4B_T2F, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteOffset(offsetof(V3F_C4B_T2F, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(V3F_C4B_T2F, texCoord)));
}

void TextureAtlas::createBuffersWithVAO() {
    Configuration::getInstance()->getGLExtensions().genVertexArraysOES(1, &_vaoName);
    GLStateCache::bindVAO(_vaoName);
    glGenBuffers(2, _buffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), _quads, GL_DYNAMIC_DRAW);
    // Straight to GL, not through the cache: these belong to the VAO, not to the default state.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    setVertexAttribPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kIndexBytesPerQuad)), _indices,
                 GL_STATIC_DRAW);

    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::uploadBuffers() {
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), _quads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kIndexBytesPerQuad)), _indices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void TextureAtlas::mapAndUploadQuads() {
    const auto& ext = Configuration::getInstance()->getGLExtensions();
    const auto used = static_cast<GLsizeiptr>(bytes(_totalQuads, kQuadBytes));
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // Orphan the old storage so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes(_capacity, kQuadBytes)), nullptr, GL_DYNAMIC_DRAW);
    void* mapped = ext.mapBufferOES ? ext.mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES) : nullptr;
    if (mapped) {
        if (used > 0) std::memcpy(mapped, _quads, static_cast<std::size_t>(used));
        ext.unmapBufferOES(GL_ARRAY_BUFFER);
    } else if (used > 0) {
        // The driver refused the mapping: upload the same bytes directly.
        glBufferSubData(GL_ARRAY_BUFFER, 0, used, _quads);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace dk
