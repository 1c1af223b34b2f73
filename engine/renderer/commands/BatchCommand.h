#pragma once
// Draws a whole texture atlas with one draw call: the command a batch node fills every frame.

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/core/math/BlendFunc.h"
#include "engine/core/math/Mat4.h"
#include "engine/renderer/commands/RenderCommand.h"

namespace dk {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    // Neither the program nor the atlas is retained: the owning node keeps both alive until the
    // frame has been rendered.
    void init(float globalZOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
              const Mat4& modelViewTransform, std::uint32_t flags);

    // Uses the program with its built-in uniforms for the model-view, binds the texture and the blend
    // function and draws every quad of the atlas. Values held in a program state are not applied.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    // Borrowed; not retained, like the atlas below.
    GLProgram* getGLProgram() const { return _shader; }
    BlendFunc getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _mv; }

private:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType{GL_ONE, GL_ZERO};
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _mv;
};

}  // namespace dk
