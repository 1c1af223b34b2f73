#pragma once
// The particle system the game creates: every live particle drawn as one textured, coloured and
// rotated square, submitted as one quad command per frame.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/core/math/Rect.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/commands/QuadCommand.h"
#include "engine/scene/particles/ParticleSystem.h"

namespace dk {

class ParticleSystemQuad : public ParticleSystem {
public:
    // A system read from a particle property list; null when the list does not make one.
    static ParticleSystemQuad* create(const std::string& filename);

    ~ParticleSystemQuad() override;

    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void updateParticleQuads() override;
    void postStep() override;
    void setBatchNode(ParticleBatchNode* batchNode) override;
    void setTotalParticles(std::int32_t total) override;
    void setTexture(Texture2D* texture) override;
    bool initWithTotalParticles(std::int32_t numberOfParticles) override;

    // Texture coordinates of every quad from a rectangle of the texture, in points.
    void initTexCoordsWithRect(const Rect& pointRect);
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    void updateTexCoords();

    // What the GPU buffers and the draw read.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads.get(); }
    const GLushort* getIndices() const { return _indices.get(); }
    GLuint getVAOName() const { return _vaoName; }
    GLuint getVertexBuffer() const { return _buffersVBO[0]; }
    GLuint getIndexBuffer() const { return _buffersVBO[1]; }
    const QuadCommand& getQuadCommand() const { return _quadCommand; }

protected:
    ParticleSystemQuad() = default;

    // Frees the old quads and indices and allocates zeroed ones for the capacity.
    bool allocMemory();
    void freeMemory();
    void initIndices();
    void setupVBOandVAO();
    void setupVBO();
    void setupBuffers();
    void deleteBuffers();

    std::unique_ptr<V3F_C4B_T2F_Quad[]> _quads;
    std::unique_ptr<GLushort[]> _indices;
    GLuint _vaoName = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;
};

}  // namespace dk
