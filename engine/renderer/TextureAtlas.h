#pragma once
// The quads of one texture with their GL vertex and index buffers. Owners write quads into the atlas
// (directly through getQuads or one at a time) and draw all of them with one draw call; the vertex
// buffer is uploaded only when the quads changed since the last draw.

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/V3F_C4B_T2F.h"

namespace dk {

class Texture2D;

class TextureAtlas : public Ref {
public:
    // 16-bit indices address 65,536 vertices: four per quad.
    static constexpr std::int64_t kMaxCapacity = 16384;

    TextureAtlas();
    ~TextureAtlas() override;
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Retains the texture (which may be null), allocates `capacity` zeroed quad slots with their
    // indices and creates the GL buffers. False when the arrays cannot be allocated or the capacity
    // is negative or above kMaxCapacity.
    bool initWithTexture(Texture2D* texture, std::int64_t capacity);

    std::int64_t getTotalQuads() const { return _totalQuads; }
    std::int64_t getCapacity() const { return _capacity; }
    // Retained by the atlas; borrowed by the caller.
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);

    // For writing quads in place; the next draw uploads, whether or not anything was written.
    V3F_C4B_T2F_Quad* getQuads();
    const GLushort* getIndices() const { return _indices.get(); }
    bool isDirty() const { return _dirty; }

    // Every index is checked against the capacity (removals also against the total): an
    // out-of-range call logs one line and changes nothing.

    // Copies the quad into slot index; the total grows to index + 1 when it was smaller.
    void updateQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index);
    // Moves slots index .. total - 1 up by one and copies the quad into slot index.
    void insertQuad(const V3F_C4B_T2F_Quad* quad, std::int64_t index);
    // Moves the quads after index down by one.
    void removeQuadAtIndex(std::int64_t index);
    // Total = 0; nothing else changes.
    void removeAllQuads() { _totalQuads = 0; }
    // For owners that wrote quads through getQuads.
    void addToTotalQuads(std::int64_t amount);

    // Keeps the quads that fit, cutting the total to the new capacity, and re-specifies both buffers.
    // On allocation failure the atlas is left empty (no arrays, total 0, capacity 0) and false returned.
    bool resizeCapacity(std::int64_t newCapacity);

    // Draws quads 0 .. total - 1. The caller has set the program, its uniforms and the blend function.
    void drawQuads();
    // Draws `count` quads from slot `start`; 0 quads draw nothing at all.
    void drawNumberOfQuads(std::int64_t count, std::int64_t start);

    virtual std::string getDescription() const;

private:
    void setupIndices();
    void createBuffersWithVAO();
    void uploadBuffers();
    void mapAndUploadQuads();
    static void setVertexAttribPointers();

    std::unique_ptr<GLushort[]> _indices;
    GLuint _vaoName = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    // Chosen once at initialisation: the VAO and mapped-buffer path, or plain buffers.
    bool _usesVAO = false;
    std::int64_t _totalQuads = 0;
    std::int64_t _capacity = 0;
    RefPtr<Texture2D> _texture;
    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
};

}  // namespace dk
