/*
 * Records one atlas draw and replays it later: init captures the order, the model-view, the
 * program, the blend and the atlas, and execute binds them through the GL state cache and then has
 * the atlas draw its quads. The texture name is read from the atlas at init, so execute binds that
 * name and not whatever texture the atlas holds when the frame is drawn.
 */
#include "engine/renderer/commands/BatchCommand.h"

#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"

namespace dk {

BatchCommand::BatchCommand() { _type = Type::BATCH; }

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float globalZOrder, GLProgram* program, BlendFunc blendType, TextureAtlas* textureAtlas,
                        const Mat4& modelViewTransform, std::uint32_t flags) {
    RenderCommand::init(globalZOrder, modelViewTransform, flags);
    Texture2D* texture = textureAtlas ? textureAtlas->getTexture() : nullptr;
    // A missing atlas or an atlas without a texture leaves name 0.
    _textureID = texture ? texture->getGLName() : 0;
    _shader = program;
    _blendType = blendType;
    _textureAtlas = textureAtlas;
    _mv = modelViewTransform;
}

void BatchCommand::execute() {
    // A command that was never given a program and an atlas has nothing to draw with.
    if (!_shader || !_textureAtlas) return;
    // The program is made current first because GL uniforms are set on the current program.
    _shader->use();
    _shader->setBuiltinUniforms(_mv);
    GLStateCache::bindTexture2D(_textureID);
    GLStateCache::blendFunc(_blendType.src, _blendType.dst);
    _textureAtlas->drawQuads();
}

}  // namespace dk
