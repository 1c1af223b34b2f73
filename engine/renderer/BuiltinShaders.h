#pragma once
// GLSL ES 1.00 sources of the engine's built-in programs. GLProgram puts its precision header and
// the declarations of the built-in "DK_" uniforms in front of each; the lit stages are also
// preceded by the light-count defines (and the normal-mapping define) by the program cache.

namespace dk::shaders {

// Vertex stages.
extern const char* const positionTextureColorVert;  // MVP; colour and texture coordinate passed on
extern const char* const positionTextureColorNoMVPVert;  // projection only: positions already in world space
extern const char* const positionTextureColor2DVert;  // the same from two position components
extern const char* const positionTexture2DVert;  // two position components, projection only; no colour
extern const char* const positionColorVert;  // MVP; colour
extern const char* const positionColorTexAsPointsizeVert;  // point size from texture coordinate x
extern const char* const positionTextureVert;  // MVP; texture coordinate
extern const char* const positionUColorVert;  // uniform colour and point size
extern const char* const positionLengthTextureColorVert;  // draw-node fills: "a_texcoord"
extern const char* const position3DTextureVert;  // texture coordinate flipped in y
extern const char* const skinPositionTextureVert;  // skinned by a matrix palette
extern const char* const positionNormalTextureVert;  // lit
extern const char* const skinPositionNormalTextureVert;  // lit and skinned
extern const char* const particle3DVert;  // projection only; y-flipped texture coordinate
extern const char* const skyboxVert;  // reflection vector for a cube map
extern const char* const terrainVert;  // MVP; texture coordinate and normal
extern const char* const cameraClearVert;  // clip-space quad at a given depth

// Fragment stages.
extern const char* const positionColorFrag;
extern const char* const positionTextureColorFrag;
extern const char* const positionTextureColorAlphaTestFrag;
extern const char* const positionTextureFrag;
extern const char* const positionTextureUColorFrag;
extern const char* const positionTextureA8ColorFrag;
extern const char* const positionLengthTextureColorFrag;
extern const char* const labelDistanceFieldNormalFrag;
extern const char* const labelDistanceFieldGlowFrag;
extern const char* const grayScaleFrag;
extern const char* const labelNormalFrag;
extern const char* const labelOutlineFrag;
extern const char* const colorFrag3D;
extern const char* const colorTextureFrag3D;
extern const char* const colorNormalFrag;
extern const char* const colorNormalTextureFrag;
extern const char* const particleTextureFrag;
extern const char* const particleColorFrag;
extern const char* const skyboxFrag;
extern const char* const terrainFrag;
extern const char* const cameraClearFrag;
extern const char* const separateAlphaFrag;
extern const char* const separateAlphaGrayFrag;

}  // namespace dk::shaders
