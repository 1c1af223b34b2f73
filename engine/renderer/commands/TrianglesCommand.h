#pragma once
// Textured triangles in the 24-byte vertex format with one texture, blend function and program
// state. The material id lets the renderer merge consecutive commands that draw alike.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Mat4.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand {
public:
    // The arrays stay the issuer's; they must live unchanged until the frame is rendered.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        std::int32_t vertCount = 0;
        std::int32_t indexCount = 0;
    };

    TrianglesCommand() { _type = Type::TRIANGLES; }

    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, std::uint32_t flags);
    // The same with the texture's GL name; the alpha texture name becomes the texture's alpha
    // companion (0 without one). A null texture draws with name 0.
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, std::uint32_t flags);

    // Binds the texture on unit 0 (and the alpha texture on unit 1 when there is one), sets the blend
    // function and applies the program state with the model-view. Run by the renderer once per merged
    // batch, on the last command merged into it.
    void applyMaterial();

    std::uint32_t getMaterialId() const { return _materialID; }
    // Whether the indices are the quad pattern over the vertices (quad i: 4i, 4i+1, 4i+2, 4i+3, 4i+2,
    // 4i+1), so the renderer can draw them from its constant quad index buffer.
    bool isQuadPattern() const { return _quadPattern; }
    GLuint getTextureID() const { return _textureID; }
    // Borrowed: the command does not retain its state; its node keeps it alive.
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Triangles& getTriangles() const { return _triangles; }
    const Mat4& getModelView() const { return _mv; }
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    void setAlphaTextureID(GLuint name) { _alphaTextureID = name; }

    // Binds the texture (and its alpha companion on unit 1), sets the blend and applies the program
    // state with this command's model-view.
    void applyMaterial() const;

    // XXH32 (seed 0) of texture name, blend source, blend destination, four zero bytes and the
    // program-state address, each little-endian.
    static std::uint32_t computeMaterialId(GLuint textureID, BlendFunc blend, const GLProgramState* state);

protected:
    std::uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType{GL_ONE, GL_ZERO};
    Triangles _triangles;
    Mat4 _mv;
    GLuint _alphaTextureID = 0;
    bool _quadPattern = false;
};

}  // namespace dk
