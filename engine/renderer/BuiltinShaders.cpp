/*
 * Holds the GLSL ES source of the built-in programs as std::string globals, each with a const
 * char* into it for the GL compile call. Shared pieces are joined into each string: a precision
 * prefix for some fragment stages, the skinning helpers, the lit vertex declarations and the
 * lighting function. Light counts and normal mapping are preprocessor switches (MAX_*_LIGHT_NUM,
 * USE_NORMAL_MAPPING), so one source compiles into several variants, and a count of 0 removes that
 * light's arrays and loops. The DK_ matrices and samplers are used without declarations in these
 * strings, so the strings compile only with those declared ahead of them.
 */
#include "engine/renderer/BuiltinShaders.h"

#include <string>

namespace dk::shaders {

namespace {

// Precision lines of the stages that ask for less than the header's default.
const std::string kLowp = "#ifdef GL_ES\nprecision lowp float;\n#endif\n";
// kMediump serves the grey, terrain and separate-alpha stages, and kLowp the other 2D and label
// stages that take a prefix. The GL_ES guard keeps desktop GLSL from seeing the statement.
const std::string kMediump = "#ifdef GL_ES\nprecision mediump float;\n#endif\n";

// Rows of the skinning matrices: joint i owns palette entries 3i, 3i+1 and 3i+2. A joint after the
// first counts only while its weight and every earlier weight are above zero.
const std::string kSkinning = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform vec4 u_matrixPalette[180];

void addJoint(float weight, float index, inout vec4 r0, inout vec4 r1, inout vec4 r2)
{
    int row = int(index) * 3;
    r0 += u_matrixPalette[row] * weight;
    r1 += u_matrixPalette[row + 1] * weight;
    r2 += u_matrixPalette[row + 2] * weight;
}

void skinRows(out vec4 r0, out vec4 r1, out vec4 r2)
{
    r0 = vec4(0.0);
    r1 = vec4(0.0);
    r2 = vec4(0.0);
    addJoint(a_blendWeight.x, a_blendIndex.x, r0, r1, r2);
    if (a_blendWeight.x > 0.0 && a_blendWeight.y > 0.0) {
        addJoint(a_blendWeight.y, a_blendIndex.y, r0, r1, r2);
        if (a_blendWeight.z > 0.0) {
            addJoint(a_blendWeight.z, a_blendIndex.z, r0, r1, r2);
            if (a_blendWeight.w > 0.0) {
                addJoint(a_blendWeight.w, a_blendIndex.w, r0, r1, r2);
            }
        }
    }
}

vec4 skin(vec4 v, vec4 r0, vec4 r1, vec4 r2)
{
    return vec4(dot(v, r0), dot(v, r1), dot(v, r2), v.w);
}
)";

// Inputs and outputs shared by the two lit vertex stages; vectors to the lights are written in eye
// space, or in the tangent basis when the surface normal comes from a normal map.
const std::string kLitVertexDeclarations = R"(
#if MAX_POINT_LIGHT_NUM
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#ifdef USE_NORMAL_MAPPING
#if MAX_DIRECTIONAL_LIGHT_NUM
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#else
varying vec3 v_normal;
#endif
varying vec2 v_texCoord;

vec3 toTangent(vec3 v, vec3 t, vec3 b, vec3 n)
{
    return vec3(dot(v, t), dot(v, b), dot(v, n));
}

void writeLightVectors(vec4 ePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
#ifdef USE_NORMAL_MAPPING
    vec3 t = normalize(DK_NormalMatrix * tangent);
    vec3 b = normalize(DK_NormalMatrix * binormal);
    vec3 n = normalize(DK_NormalMatrix * normal);
#if MAX_DIRECTIONAL_LIGHT_NUM
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        v_dirLightDirection[i] = toTangent(u_DirLightSourceDirection[i], t, b, n);
    }
#endif
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = toTangent(u_PointLightSourcePosition[i] - ePosition.xyz, t, b, n);
    }
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = toTangent(u_SpotLightSourcePosition[i] - ePosition.xyz, t, b, n);
        v_spotLightDirection[i] = toTangent(u_SpotLightSourceDirection[i], t, b, n);
    }
#endif
#else
    v_normal = DK_NormalMatrix * normal;
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
    }
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
    }
#endif
#endif
}
)";

// Ambient plus every light's diffuse term, for the two lit fragment stages.
const std::string kLitFragmentLighting = R"(
uniform vec3 u_AmbientLightSourceColor;
#if MAX_DIRECTIONAL_LIGHT_NUM
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if MAX_POINT_LIGHT_NUM
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifndef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#else
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#ifndef USE_NORMAL_MAPPING
varying vec3 v_normal;
#endif

vec3 diffuse(vec3 n, vec3 l, vec3 color, float attenuation)
{
    return color * max(dot(n, l), 0.0) * attenuation;
}

vec4 lighting(vec3 n)
{
    vec4 light = vec4(u_AmbientLightSourceColor, 1.0);
#if MAX_DIRECTIONAL_LIGHT_NUM
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = v_dirLightDirection[i];
#else
        vec3 direction = u_DirLightSourceDirection[i];
#endif
        light.rgb += diffuse(n, -normalize(direction * 2.0), u_DirLightSourceColor[i], 1.0);
    }
#endif
#if MAX_POINT_LIGHT_NUM
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToPointLightDirection[i];
        vec3 scaled = toLight * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        light.rgb += diffuse(n, normalize(toLight), u_PointLightSourceColor[i], attenuation);
    }
#endif
#if MAX_SPOT_LIGHT_NUM
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToSpotLightDirection[i];
        vec3 scaled = toLight * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 l = normalize(toLight);
#ifdef USE_NORMAL_MAPPING
        vec3 direction = v_spotLightDirection[i];
#else
        vec3 direction = u_SpotLightSourceDirection[i];
#endif
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                dot(normalize(direction * 2.0), -l));
        attenuation = clamp(attenuation * cone, 0.0, 1.0);
        light.rgb += diffuse(n, l, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return light;
}
)";

}  // namespace

// ---- vertex stages ----

const std::string positionTextureColorVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
// Full model-view-projection transform, with colour and texture coordinate passed through
// unchanged. Each pointer like this one is set after its string while this file's globals are
// initialised in declaration order, and it stays valid while the string is unchanged.
const char* const positionTextureColorVert = positionTextureColorVertSource.c_str();

// Only DK_PMatrix is applied, so positions must already be in the space it expects; otherwise this
// matches the stage above.
const std::string positionTextureColorNoMVPVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = DK_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
const char* const positionTextureColorNoMVPVert = positionTextureColorNoMVPVertSource.c_str();

// Projection only, for batches whose vertices carry two position components (z is 0 for all of
// them); one with the vertex colour and one without, for batches of opaque white vertices.
const std::string positionTextureColor2DVertSource = std::string() + R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = DK_PMatrix * vec4(a_position, 0.0, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";
const char* const positionTextureColor2DVert = positionTextureColor2DVertSource.c_str();

// Two-component positions like the stage above, but without colour; its only output matches what
// positionTextureFrag reads.
const std::string positionTexture2DVertSource = std::string() + R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    gl_Position = DK_PMatrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";
const char* const positionTexture2DVert = positionTexture2DVertSource.c_str();

// Untextured: the vertex colour is the only varying, which is what positionColorFrag reads.
const std::string positionColorVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_fragmentColor;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";
const char* const positionColorVert = positionColorVertSource.c_str();

// Draws points whose size in pixels comes from a_texCoord.x. The colour is premultiplied by its
// alpha times u_alpha: colour (1, 0.5, 0, 0.5) with u_alpha 0.8 gives (0.4, 0.2, 0, 0.4).
const std::string positionColorTexAsPointsizeVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform float u_alpha;
varying vec4 v_fragmentColor;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
}
)";
const char* const positionColorTexAsPointsizeVert = positionColorTexAsPointsizeVertSource.c_str();

// Texture coordinate only; no colour varying.
const std::string positionTextureVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";
const char* const positionTextureVert = positionTextureVertSource.c_str();

// Every vertex gets the same colour and point size from uniforms.
const std::string positionUColorVertSource = std::string() + R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying vec4 v_fragmentColor;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";
const char* const positionUColorVert = positionUColorVertSource.c_str();

// Uses lower-case a_texcoord and v_texcoord, unlike the other stages, and premultiplies the colour
// the same way as the point stage.
const std::string positionLengthTextureColorVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
uniform float u_alpha;
varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texcoord = a_texcoord;
    gl_Position = DK_MVPMatrix * a_position;
}
)";
const char* const positionLengthTextureColorVert = positionLengthTextureColorVertSource.c_str();

// Flips v: 0.25 becomes 0.75, and 0 becomes 1.
const std::string position3DTextureVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = DK_MVPMatrix * a_position;
}
)";
const char* const position3DTextureVert = position3DTextureVertSource.c_str();

// u_matrixPalette holds 180 rows, so joint indices 0 to 59 are valid, and joint j uses rows 3j to
// 3j+2. The blended rows form a 3x4 affine matrix: skin() dots the vector with each row and keeps
// w, so a position (w = 1) gets the translation column and a direction (w = 0) does not. Weights
// (0.7, 0.3, 0, 0.5) blend joints x and y only, because the zero z ends the chain. Weights are not
// normalised.
const std::string skinPositionTextureVertSource = std::string() + kSkinning + R"(
attribute vec2 a_texCoord;
varying vec2 v_texCoord;

void main()
{
    vec4 r0;
    vec4 r1;
    vec4 r2;
    skinRows(r0, r1, r2);
    vec4 position = skin(vec4(a_position, 1.0), r0, r1, r2);
    gl_Position = DK_MVPMatrix * position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";
const char* const skinPositionTextureVert = skinPositionTextureVertSource.c_str();

// The position goes through DK_MVMatrix, writeLightVectors fills the light varyings, and
// DK_PMatrix is applied last. Without normal mapping, a zero tangent and binormal are passed, and
// that branch never reads them. toTangent expresses a vector by its dot products with t, b and n,
// which are its coordinates in that basis when the three are orthonormal.
const std::string positionNormalTextureVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
)" + kLitVertexDeclarations +
    R"(
void main()
{
    vec4 ePosition = DK_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    writeLightVectors(ePosition, a_normal, a_tangent, a_binormal);
#else
    writeLightVectors(ePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = DK_PMatrix * ePosition;
}
)";
const char* const positionNormalTextureVert = positionNormalTextureVertSource.c_str();

// Normal, tangent and binormal are skinned with w = 0, so only the rotation and scale of the
// blended rows reach them before DK_NormalMatrix is applied in writeLightVectors. Each is
// normalised there but not made orthogonal to the others.
const std::string skinPositionNormalTextureVertSource = std::string() + kSkinning + R"(
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
)" + kLitVertexDeclarations +
    R"(
void main()
{
    vec4 r0;
    vec4 r1;
    vec4 r2;
    skinRows(r0, r1, r2);
    vec4 position = skin(vec4(a_position, 1.0), r0, r1, r2);
    vec3 normal = skin(vec4(a_normal, 0.0), r0, r1, r2).xyz;
    vec4 ePosition = DK_MVMatrix * position;
#ifdef USE_NORMAL_MAPPING
    vec3 tangent = skin(vec4(a_tangent, 0.0), r0, r1, r2).xyz;
    vec3 binormal = skin(vec4(a_binormal, 0.0), r0, r1, r2).xyz;
    writeLightVectors(ePosition, normal, tangent, binormal);
#else
    writeLightVectors(ePosition, normal, vec3(0.0), vec3(0.0));
#endif
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = DK_PMatrix * ePosition;
}
)";
const char* const skinPositionNormalTextureVert = skinPositionNormalTextureVertSource.c_str();

// Only DK_PMatrix is applied, so positions arrive already transformed by everything before it; v
// is flipped as in the 3D stages.
const std::string particle3DVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;

void main()
{
    v_color = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = DK_PMatrix * a_position;
}
)";
const char* const particle3DVert = particle3DVertSource.c_str();

// a_position.xy is written straight to clip space with z and w both 1, which puts every vertex on
// the far plane. The cube-map direction is a_position rotated by u_cameraRot, with w 1, so any
// translation in that matrix applies too.
const std::string skyboxVertSource = std::string() + R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";
const char* const skyboxVert = skyboxVertSource.c_str();

// The normal is passed on untransformed; the fragment stage compares it with u_lightDir directly.
const std::string terrainVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = DK_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";
const char* const terrainVert = terrainVertSource.c_str();

// Writes clip z from the depth uniform with w 1, so the normalised depth equals depth; x and y are
// taken as clip coordinates already.
const std::string cameraClearVertSource = std::string() + R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
uniform float depth;
varying vec2 v_texCoord;
varying vec3 v_color;

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";
const char* const cameraClearVert = cameraClearVertSource.c_str();

// ---- fragment stages ----

const std::string positionColorFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";
// Passes the interpolated colour through.
const char* const positionColorFrag = positionColorFragSource.c_str();

// Texture modulated by the vertex colour.
const std::string positionTextureColorFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(DK_Texture0, v_texCoord);
}
)";
const char* const positionTextureColorFrag = positionTextureColorFragSource.c_str();

// The test uses the texture's alpha before the vertex colour applies, and it discards at equality:
// with DK_alpha_value 0.5, a texel of alpha 0.5 is dropped.
const std::string positionTextureColorAlphaTestFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform float DK_alpha_value;

void main()
{
    vec4 texColor = texture2D(DK_Texture0, v_texCoord);
    if (texColor.a <= DK_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";
const char* const positionTextureColorAlphaTestFrag = positionTextureColorAlphaTestFragSource.c_str();

const std::string positionTextureFragSource = std::string() + kLowp + R"(
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(DK_Texture0, v_texCoord);
}
)";
const char* const positionTextureFrag = positionTextureFragSource.c_str();

// One uniform tint for the whole draw.
const std::string positionTextureUColorFragSource = std::string() + kLowp + R"(
uniform vec4 u_color;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(DK_Texture0, v_texCoord) * u_color;
}
)";
const char* const positionTextureUColorFrag = positionTextureUColorFragSource.c_str();

// Only the texture's alpha is read: colour comes from the vertex, and alpha is the vertex alpha
// times the texture alpha.
const std::string positionTextureA8ColorFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(DK_Texture0, v_texCoord).a);
}
)";
const char* const positionTextureA8ColorFrag = positionTextureA8ColorFragSource.c_str();

// step(0, 1 - length) is 1 inside the unit circle of v_texcoord, edge included, and 0 outside, so
// each primitive keeps a hard-edged disc.
const std::string positionLengthTextureColorFragSource = std::string() + kLowp + R"(
varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";
const char* const positionLengthTextureColorFrag = positionLengthTextureColorFragSource.c_str();

// The distance field's edge is at 0.5: alpha ramps from 0 at a value of 0.46 to 1 at 0.54, and a
// value of exactly 0.5 gives 0.5.
const std::string labelDistanceFieldNormalFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(DK_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";
const char* const labelDistanceFieldNormalFrag = labelDistanceFieldNormalFragSource.c_str();

// Outside the glyph the colour is the effect colour, inside it is the text colour. The glow ramps
// on the square root of the distance, so it starts at 0.25 (root 0.5) and is full at 1. A value of
// 0.36 has root 0.6, t 0.2 and glow 0.104, so the pixel gets the effect colour at 0.104 times its
// alpha.
const std::string labelDistanceFieldGlowFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(DK_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, glow) * color.a);
}
)";
const char* const labelDistanceFieldGlowFrag = labelDistanceFieldGlowFragSource.c_str();

// Grey is the Rec. 709 luma of the tinted texel: pure green gives 0.7152. Alpha is kept.
const std::string grayScaleFragSource = std::string() + kMediump + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(DK_Texture0, v_texCoord);
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";
const char* const grayScaleFrag = grayScaleFragSource.c_str();

// Text colour, with the texture's alpha as coverage.
const std::string labelNormalFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(DK_Texture0, v_texCoord).a);
}
)";
const char* const labelNormalFrag = labelNormalFragSource.c_str();

// The texture holds the glyph in alpha and the outline in red. u_effectType 0 draws the glyph, 1
// draws the outline only where the glyph does not cover it, and any other value draws the whole
// red channel in the effect colour.
const std::string labelOutlineFragSource = std::string() + kLowp + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;

void main()
{
    vec4 texel = texture2D(DK_Texture0, v_texCoord);
    if (u_effectType == 0) {
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texel.a);
    } else if (u_effectType == 1) {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r * (1.0 - texel.a));
    } else {
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * texel.r);
    }
}
)";
const char* const labelOutlineFrag = labelOutlineFragSource.c_str();

// Flat uniform colour, no varyings.
const std::string colorFrag3DSource = std::string() + R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";
const char* const colorFrag3D = colorFrag3DSource.c_str();

// Texture tinted by a uniform colour.
const std::string colorTextureFrag3DSource = std::string() + R"(
varying vec2 v_texCoord;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(DK_Texture0, v_texCoord) * u_color;
}
)";
const char* const colorTextureFrag3D = colorTextureFrag3DSource.c_str();

// lighting() starts from the ambient colour with alpha 1 and adds each light's diffuse term: max(n
// · l, 0) times colour times attenuation. Point and spot attenuation is 1 - |d / range|², clamped:
// with an inverse range of 0.1, a light 5 units away gives 0.75, and one 10 or more away gives 0.
// A spot's term is also scaled by a smoothstep between the outer and inner cone cosines. With all
// light counts at 0, lighting() is not called.
const std::string colorNormalFragSource = std::string() + kLitFragmentLighting + R"(
uniform vec4 u_color;

void main()
{
#if MAX_DIRECTIONAL_LIGHT_NUM || MAX_POINT_LIGHT_NUM || MAX_SPOT_LIGHT_NUM
    gl_FragColor = u_color * lighting(normalize(v_normal));
#else
    gl_FragColor = u_color;
#endif
}
)";
const char* const colorNormalFrag = colorNormalFragSource.c_str();

// With normal mapping, the normal comes from the texture, remapped from 0..1 to -1..1: texel (0.5,
// 0.5, 1) gives (0, 0, 1), straight along n, and the light vectors arrive already in the tangent
// basis. Otherwise the interpolated v_normal is used. The texture is tinted by u_color before
// lighting.
const std::string colorNormalTextureFragSource = std::string() + kLitFragmentLighting + R"(
uniform vec4 u_color;
varying vec2 v_texCoord;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#endif

void main()
{
    vec4 texColor = texture2D(DK_Texture0, v_texCoord) * u_color;
#if MAX_DIRECTIONAL_LIGHT_NUM || MAX_POINT_LIGHT_NUM || MAX_SPOT_LIGHT_NUM
#ifdef USE_NORMAL_MAPPING
    vec3 n = normalize(2.0 * texture2D(u_normalTex, v_texCoord).xyz - 1.0);
#else
    vec3 n = normalize(v_normal);
#endif
    gl_FragColor = texColor * lighting(n);
#else
    gl_FragColor = texColor;
#endif
}
)";
const char* const colorNormalTextureFrag = colorNormalTextureFragSource.c_str();

// Texture times vertex colour times a uniform colour.
const std::string particleTextureFragSource = std::string() + R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(DK_Texture0, v_texCoord) * v_color * u_color;
}
)";
const char* const particleTextureFrag = particleTextureFragSource.c_str();

const std::string particleColorFragSource = std::string() + R"(
varying vec4 v_color;
uniform vec4 u_color;

void main()
{
    gl_FragColor = v_color * u_color;
}
)";
const char* const particleColorFrag = particleColorFragSource.c_str();

// The interpolated direction picks the cube-map texel; textureCube does not need it normalised.
const std::string skyboxFragSource = std::string() + R"(
varying vec3 v_reflect;
uniform samplerCube u_Env;
uniform vec4 u_color;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";
const char* const skyboxFrag = skyboxFragSource.c_str();

// The lighting factor is the unclamped dot product of -u_lightDir and the interpolated normal,
// applied together with the light map when u_has_light_map is positive. With u_has_alpha positive,
// four detail textures are blended by the alpha map's r, g, b and 1 - a, each with its coordinate
// multiplied by u_detailSize[i]: weights (0.5, 0.25, 0, 1) give half of texture 0 and a quarter of
// texture 1. That path writes alpha 1; the single-texture path scales alpha as well.
const std::string terrainFragSource = std::string() + kMediump + R"(
varying vec2 v_texCoord;
varying vec3 v_normal;
uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0) {
        lightColor = texture2D(u_lightMap, v_texCoord);
    }
    float factor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * factor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * factor, 1.0);
    }
}
)";
const char* const terrainFrag = terrainFragSource.c_str();

// Opaque vertex colour.
const std::string cameraClearFragSource = std::string() + R"(
varying vec2 v_texCoord;
varying vec3 v_color;

void main()
{
    gl_FragColor = vec4(v_color, 1.0);
}
)";
const char* const cameraClearFrag = cameraClearFragSource.c_str();

// RGB comes from texture 0 and alpha from texture 1's red channel, then RGB is premultiplied: (1,
// 0.5, 0) with alpha 0.5 becomes (0.5, 0.25, 0, 0.5) before the vertex colour applies.
const std::string separateAlphaFragSource = std::string() + kMediump + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texColor = vec4(texture2D(DK_Texture0, v_texCoord).rgb, texture2D(DK_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    gl_FragColor = v_fragmentColor * texColor;
}
)";
const char* const separateAlphaFrag = separateAlphaFragSource.c_str();

// The separate-alpha sample above, then turned grey with the same luma weights as the grey stage.
const std::string separateAlphaGrayFragSource = std::string() + kMediump + R"(
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texColor = vec4(texture2D(DK_Texture0, v_texCoord).rgb, texture2D(DK_Texture1, v_texCoord).r);
    texColor.rgb *= texColor.a;
    vec4 c = v_fragmentColor * texColor;
    float grey = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";
const char* const separateAlphaGrayFrag = separateAlphaGrayFragSource.c_str();

}  // namespace dk::shaders
