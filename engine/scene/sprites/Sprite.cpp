/*
 * Implements a node that draws a texture region in one of four render modes: a plain quad, a
 * polygon mesh taken from a sprite frame, a nine-slice mesh of 16 vertices and 54 indices, or a
 * quad written into a sprite batch node's atlas. Every initialiser funnels into
 * initWithTexture(texture, rect, rotated). That sets the texture and then calls setTextureRect,
 * which derives the content size, stretch factor and mesh through setVertexRect,
 * updateStretchFactor and updatePoly. In batch mode the transform setters mark the sprite dirty,
 * and updateTransform later writes the transformed quad into the atlas. Otherwise draw submits one
 * triangles command of _polyInfo's mesh whenever the sprite lies inside the camera's view.
 */
#include "engine/scene/sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Camera.h"
#include "engine/scene/sprites/Animation.h"
#include "engine/scene/sprites/AnimationCache.h"
#include "engine/scene/sprites/AnimationFrame.h"
#include "engine/scene/sprites/SpriteBatchNode.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"

namespace dk {

namespace {

// Absolute tolerance used by near when comparing rectangles and offsets.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr const char* kProgramName = "ShaderPositionTextureColor_noMVP";

bool near(float a, float b) { return std::fabs(a - b) <= kEpsilon; }
bool nearRect(const Rect& a, const Rect& b) {
    return near(a.origin.x, b.origin.x) && near(a.origin.y, b.origin.y) && near(a.size.width, b.size.width) &&
        near(a.size.height, b.size.height);
}

// A factor of zero or below falls back to 1, so the point-to-pixel conversions and divisions stay
// finite.
float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.0f ? f : 1.0f;
}

// A missing frame or animation is reported once per name, so a per-frame caller does not flood the log.
void logMissingOnce(const char* what, const std::string& name) {
    // Keys join the kind and the name with a newline, so an animation and a frame that share a
    // name are each reported.
    static std::unordered_set<std::string> reported;
    if (reported.insert(std::string(what) + '\n' + name).second) log("Sprite: no %s named '%s'", what, name.c_str());
}

// Shared tail of the create functions. A failed init deletes the object directly, since it was
// never autoreleased; a successful one is autoreleased.
Sprite* finish(Sprite* sprite, bool ok) {
    if (!sprite) return nullptr;
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

}  // namespace

// ---- creation ----

Sprite::Sprite() = default;

Sprite* Sprite::create() {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite && sprite->init());
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite && sprite->initWithFile(filename));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite && sprite->initWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite && sprite->initWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    // A null frame, such as a name missing from the cache, returns before anything is allocated.
    if (!frame) return nullptr;
    auto* sprite = new (std::nothrow) Sprite();
    return finish(sprite, sprite && sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    return createWithSpriteFrame(cache ? cache->getSpriteFrameByName(name) : nullptr);
}

Sprite::~Sprite() = default;

// ---- initialisation ----

bool Sprite::init() { return initWithTexture(nullptr, Rect(), false); }

bool Sprite::initWithTexture(Texture2D* texture) {
    // A null texture gives an empty rectangle; initWithTexture still accepts it and falls back to
    // the white texture.
    const Rect rect = texture ? Rect(Vec2(), texture->getContentSize()) : Rect();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        _dirty = false;
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        _offsetPosition = Vec2();
        // The quad is zeroed and its corners made opaque white, so the sprite starts untinted
        // before updateColor applies the node colour.
        _quad = V3F_C4B_T2F_Quad{};
        const Color4B white(255, 255, 255, 255);
        _quad.bottomLeft.color = white;
        _quad.bottomRight.color = white;
        _quad.topLeft.color = white;
        _quad.topRight.color = white;
        // The texture must be in place before the rectangle, because setTextureCoords divides by
        // the texture's pixel size.
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        // setBatchNode(nullptr) puts the sprite in plain quad mode, with no atlas slot, and writes
        // the quad positions.
        setBatchNode(nullptr);
        result = true;
    }
    // The dirty flags are raised whatever the outcome, after setBatchNode cleared them, so a later
    // batch update rewrites the quad.
    _recursiveDirty = true;
    _dirty = true;
    return result;
}

bool Sprite::initWithPolygon(const PolygonInfo& info) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    // The texture comes from the file named in the mesh record, through the texture cache.
    Texture2D* texture = cache ? cache->addImage(info.getFilename()) : nullptr;
    if (!texture || !initWithTexture(texture)) return false;
    _polyInfo = info;
    _renderMode = RenderMode::POLYGON;
    const float f = contentScaleFactor();
    // The mesh rectangle is in pixels and the content size in points: 200 pixels at factor 2 gives
    // 100 points.
    Node::setContentSize(Size(_polyInfo.getRect().size.width / f, _polyInfo.getRect().size.height / f));
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // setSpriteFrame then brings in the frame's offset, original size, any polygon mesh and any
    // anchor point.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    setSpriteFrame(frame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    if (name.empty()) return false;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    return initWithSpriteFrame(cache ? cache->getSpriteFrameByName(name) : nullptr);
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

// ---- texture, blend and colour ----

void Sprite::setTexture(const std::string& filename) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    // The offset is cleared, so the whole texture is centred in its own rectangle.
    _unflippedOffsetPositionFromCenter = Vec2();
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setTexture(Texture2D* texture) {
    // The program state is made for the texture as passed in, before the white fallback below.
    setGLProgramState(GLProgramState::getOrCreateForProgramName(kProgramName, texture));
    if (!texture) {
        TextureCache* cache = Director::getInstance()->getTextureCache();
        if (cache) {
            texture = cache->getTextureForKey(WHITE_TEXTURE_KEY);
            if (!texture) {
                // A missing texture is replaced by a shared 2 by 2 white image: 16 bytes of 255 at
                // four bytes per pixel. It is cached under WHITE_TEXTURE_KEY, so it is made only
                // once.
                unsigned char white[16];
                std::memset(white, 255, sizeof(white));
                auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                if (image && image->initWithRawData(white, sizeof(white), 2, 2, 8, false))
                    texture = cache->addImage(image, WHITE_TEXTURE_KEY);
            }
        }
    }
    // In batch mode the drawn texture is the batch atlas's, so the sprite's own texture and blend
    // function are left unchanged.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) return;
    // An unchanged texture keeps its current blend function and colour.
    if (_texture == texture) return;
    _texture.reset(texture);
    updateBlendFunc();
}

void Sprite::updateBlendFunc() {
    if (_texture && _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setColorPremultipliedByOpacity(true);
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setColorPremultipliedByOpacity(false);
    }
}

void Sprite::setColorPremultipliedByOpacity(bool value) {
    // An unchanged flag skips the recolouring.
    if (_opacityModifyRGB == value) return;
    _opacityModifyRGB = value;
    updateColor();
}

void Sprite::updateColor() {
    // The RGB channels are scaled by opacity only when it modifies RGB: opacity 255 leaves them as
    // they are, and 128 halves them (200 becomes 100).
    Color4B color(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        color.r = static_cast<std::uint8_t>(color.r * _displayedOpacity / 255);
        color.g = static_cast<std::uint8_t>(color.g * _displayedOpacity / 255);
        color.b = static_cast<std::uint8_t>(color.b * _displayedOpacity / 255);
    }
    // Mesh vertices get the colour as well, so polygon and nine-slice meshes are tinted like the
    // quad.
    for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
        if (_polyInfo.triangles.verts) _polyInfo.triangles.verts[i].color = color;
    }
    _quad.bottomLeft.color = color;
    _quad.bottomRight.color = color;
    _quad.topLeft.color = color;
    _quad.topRight.color = color;
    // A batched sprite that has an atlas slot pushes its quad at once; one without a slot is
    // marked dirty for updateTransform.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        if (_atlasIndex != -1 && _textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        else
            setDirty(true);
    }
}

// ---- frames ----

void Sprite::setSpriteFrame(const std::string& name) {
    if (name.empty()) return;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* frame = cache ? cache->getSpriteFrameByName(name) : nullptr;
    // A name missing from the cache is logged once and leaves the current frame in place.
    if (!frame) {
        logMissingOnce("sprite frame", name);
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The same frame is not reset, but the rest still runs, so its offset, rectangle and mesh are
    // applied again.
    if (frame != _spriteFrame) _spriteFrame.reset(frame);
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    // setTexture also picks the blend function that suits the frame's texture.
    if (frame->getTexture() != _texture) setTexture(frame->getTexture());
    _rectRotated = frame->isRotated();
    // A plain frame after a polygon one is drawn as a quad again, not as the old polygon.
    if (_renderMode == RenderMode::POLYGON && !frame->hasPolygonInfo()) _renderMode = RenderMode::QUAD;
    // The frame's rect is its trimmed region, and its original size becomes the content size.
    setTextureRect(frame->getRect(), _rectRotated, frame->getOriginalSize());
    // The polygon is copied after setTextureRect, because updatePoly there points the mesh at the
    // quad, and this copy must replace that.
    if (frame->hasPolygonInfo()) {
        _polyInfo = frame->getPolygonInfo();
        _renderMode = RenderMode::POLYGON;
    }
    // Only frames that carry an anchor point change it; others keep the sprite's current anchor.
    if (frame->hasAnchorPoint()) setAnchorPoint(frame->getAnchorPoint());
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, std::int64_t frameIndex) {
    if (animationName.empty()) return;
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache ? cache->getAnimation(animationName) : nullptr;
    if (!animation) {
        logMissingOnce("animation", animationName);
        return;
    }
    const auto& frames = animation->getFrames();
    // Out-of-range indices, negative ones included, are logged once for each animation and index.
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= frames.size()) {
        logMissingOnce("frame in the animation", animationName + " #" + std::to_string(frameIndex));
        return;
    }
    AnimationFrame* entry = frames.at(static_cast<std::size_t>(frameIndex));
    // A null entry is skipped; setSpriteFrame itself ignores an entry with no sprite frame.
    if (entry) setSpriteFrame(entry->getSpriteFrame());
}

// Compares the rectangle, the GL texture name and the offset within kEpsilon. A missing texture
// counts as name 0, so two frames without a texture can match.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const Texture2D* frameTexture = frame->getTexture();
    const unsigned frameName = frameTexture ? frameTexture->getGLName() : 0;
    const unsigned ownName = _texture ? _texture->getGLName() : 0;
    return nearRect(frame->getRect(), _rect) && frameName == ownName &&
        near(frame->getOffset().x, _unflippedOffsetPositionFromCenter.x) &&
        near(frame->getOffset().y, _unflippedOffsetPositionFromCenter.y);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // A stored frame is returned as it is. Otherwise a new frame is built from the current state
    // and not kept.
    if (_spriteFrame) return _spriteFrame;
    const float f = contentScaleFactor();
    // Values are converted from points to pixels: a rect 50 points wide at factor 2 becomes 100
    // pixels.
    return SpriteFrame::createWithTexture(
        _texture, Rect(_rect.origin.x * f, _rect.origin.y * f, _rect.size.width * f, _rect.size.height * f),
        _rectRotated, Vec2(_unflippedOffsetPositionFromCenter.x * f, _unflippedOffsetPositionFromCenter.y * f),
        Size(_originalContentSize.width * f, _originalContentSize.height * f));
}

// ---- geometry ----

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The content size and untrimmed size are set first, because the stretch factor is computed from
// them and the mesh from the stretch.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    Node::setContentSize(untrimmedSize);
    _originalContentSize = untrimmedSize;
    setVertexRect(rect);
    updateStretchFactor();
    updatePoly();
}

// Resizing keeps the untrimmed size, so the quad stretches: a content width of 200 over an
// untrimmed width of 100 gives a factor of 2.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    updateStretchFactor();
    updatePoly();
}

void Sprite::updateStretchFactor() {
    const Size& c = _contentSize;
    const Size& u = _originalContentSize;
    if (_renderMode == RenderMode::QUAD) {
        // A zero untrimmed size stretches to nothing rather than to infinity.
        _stretchFactor.x = u.width > 0.0f ? c.width / u.width : 0.0f;
        _stretchFactor.y = u.height > 0.0f ? c.height / u.height : 0.0f;
    } else if (_renderMode == RenderMode::SLICE9) {
        const float w = _rect.size.width;
        const float h = _rect.size.height;
        const float left = _centerRectNormalized.origin.x * w;
        const float middle = _centerRectNormalized.size.width * w;
        const float right = (1.0f - _centerRectNormalized.origin.x - _centerRectNormalized.size.width) * w;
        const float bottom = _centerRectNormalized.origin.y * h;
        const float centre = _centerRectNormalized.size.height * h;
        const float top = (1.0f - _centerRectNormalized.origin.y - _centerRectNormalized.size.height) * h;
        // The centre column's stretch is the content width, less the trimmed margin (u.width - w)
        // and the two fixed side columns, over the centre's own width. For example, with w = u =
        // 100, sides of 25 and a centre of 50, a content width of 300 gives (300 - 0 - 25 - 25) /
        // 50 = 5.
        _stretchFactor.x = (c.width - (u.width - w) - left - right) / middle;
        _stretchFactor.y = (c.height - (u.height - h) - bottom - top) / centre;
    } else {
        return;
    }
    // Negative and NaN factors fail the > 0 test and become zero; so does an infinite one, such as
    // from a zero-width centre.
    if (!(_stretchFactor.x > 0.0f) || std::isinf(_stretchFactor.x)) _stretchFactor.x = 0.0f;
    if (!(_stretchFactor.y > 0.0f) || std::isinf(_stretchFactor.y)) _stretchFactor.y = 0.0f;
}

void Sprite::updatePoly() {
    // Both quad modes write texture and vertex coordinates into _quad and point the mesh at it;
    // the drawn size is the rect size times the stretch.
    if (_renderMode == RenderMode::QUAD || _renderMode == RenderMode::QUAD_BATCHNODE) {
        const Rect vertexRect(0, 0, _rect.size.width * _stretchFactor.x, _rect.size.height * _stretchFactor.y);
        setTextureCoords(_rect, &_quad);
        setVertexCoords(vertexRect, &_quad);
        _polyInfo.setQuad(&_quad);
        return;
    }
    // Polygon mode keeps the mesh it was given and builds nothing here.
    if (_renderMode != RenderMode::SLICE9) return;

    const float w = _rect.size.width;
    const float h = _rect.size.height;
    const float cx = _centerRectNormalized.origin.x;
    const float cy = _centerRectNormalized.origin.y;
    const float cw = _centerRectNormalized.size.width;
    const float ch = _centerRectNormalized.size.height;
    // Column widths in points come from the normalised centre: w 100 with centre x 0.25 and width
    // 0.5 gives 25, 50 and 25.
    const float cols[3] = {cx * w, cw * w, (1.0f - cx - cw) * w};  // L, M, Q
    const float rows[3] = {cy * h, ch * h, (1.0f - cy - ch) * h};  // B, N, T (bottom up)

    // Texture rectangles of the cells, bottom row first.
    Rect textureRects[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Rect& cell = textureRects[3 * r + c];
            if (!_rectRotated) {
                const float xs[3] = {_rect.origin.x, _rect.origin.x + cols[0], _rect.origin.x + cols[0] + cols[1]};
                // Texture space grows downwards: the top row starts at R.y.
                const float ys[3] = {_rect.origin.y + rows[2] + rows[1], _rect.origin.y + rows[2], _rect.origin.y};
                cell = Rect(xs[c], ys[r], cols[c], rows[r]);
            } else {
                // A rotated region is stored turned in the texture, so rows advance along texture
                // x and columns along texture y; setTextureCoords then reads each cell's width
                // along y.
                const float xs[3] = {_rect.origin.x, _rect.origin.x + rows[0], _rect.origin.x + rows[0] + rows[1]};
                const float ys[3] = {_rect.origin.y, _rect.origin.y + cols[0], _rect.origin.y + cols[0] + cols[1]};
                cell = Rect(xs[r], ys[c], cols[c], rows[r]);
            }
        }
    }

    // Vertex rectangles in the sprite's space.
    const Size& c = _contentSize;
    float leftWidth = cols[0], rightWidth = cols[2];
    // When the fixed sides do not fit the content, they share it evenly: sides of 60 and 60 in a
    // content width of 100 become 50 each.
    if (cols[0] + cols[2] > c.width) leftWidth = rightWidth = c.width / 2.0f;
    float bottomHeight = rows[0], topHeight = rows[2];
    if (rows[0] + rows[2] > c.height) bottomHeight = topHeight = c.height / 2.0f;
    // The centre cell takes the stretched size, so the nine cells together fill the content size.
    const float centreWidth = cols[1] * _stretchFactor.x;
    const float centreHeight = rows[1] * _stretchFactor.y;
    const float widths[3] = {leftWidth, centreWidth, rightWidth};
    const float heights[3] = {bottomHeight, centreHeight, topHeight};
    const float rowStarts[3] = {0.0f, bottomHeight, bottomHeight + centreHeight};
    float colStarts[3];
    // When flipped, the columns are laid out right to left, so the texture's left column lands at
    // the right edge.
    if (!_flippedX) {
        colStarts[0] = 0.0f;
        colStarts[1] = leftWidth;
        colStarts[2] = leftWidth + centreWidth;
    } else {
        colStarts[0] = rightWidth + centreWidth;
        colStarts[1] = rightWidth;
        colStarts[2] = 0.0f;
    }

    // A scratch quad copied from _quad keeps the vertex colours while each cell's coordinates are
    // written into it.
    V3F_C4B_T2F_Quad working = _quad;
    for (int k = 0; k < 9; ++k) {
        const int r = k / 3;
        const int col = k % 3;
        setTextureCoords(textureRects[k], &working);
        setVertexCoords(Rect(colStarts[col], rowStarts[r], widths[col], heights[r]), &working);
        // Each cell is handed on, and only the corner cells are actually kept in the grid.
        storeCornerQuad(k, working);
    }
    // The mesh borrows the sprite's own arrays: 16 grid vertices and 9 cells of 6 indices.
    TrianglesCommand::Triangles triangles;
    triangles.verts = _trianglesVertex.get();
    triangles.indices = _trianglesIndex.get();
    triangles.vertCount = 16;
    triangles.indexCount = 54;
    _polyInfo.setTriangles(triangles);
}

void Sprite::storeCornerQuad(int cornerIndex, const V3F_C4B_T2F_Quad& quad) {
    if (!_trianglesVertex) return;
    int k = cornerIndex;
    // Only the four corner cells are stored; their corners together are all 16 points of the 4 by
    // 4 grid, so the edge and centre cells need no vertices of their own.
    if (k != 0 && k != 2 && k != 6 && k != 8) return;
    // When flipped, each corner cell is stored at the slot of its mirror. The grid therefore stays
    // ordered by position: cell 0, laid out at the right, fills the right-hand corner's slots.
    if (_flippedX) {
        static const int mirror[9] = {2, 1, 0, 3, 4, 5, 8, 7, 6};
        k = mirror[k];
    }
    // a is the grid index of the cell's bottom-left vertex in a row-major grid four wide: 0, 2, 8
    // and 10 for cells 0, 2, 6 and 8. Plus 4 is the vertex one row up.
    const int a = (4 * k) / 3;
    _trianglesVertex[a] = quad.bottomLeft;
    _trianglesVertex[a + 1] = quad.bottomRight;
    _trianglesVertex[a + 4] = quad.topLeft;
    _trianglesVertex[a + 5] = quad.topRight;
}

void Sprite::setTextureCoords(const Rect& rect) { setTextureCoords(rect, &_quad); }

void Sprite::setTextureCoords(const Rect& rectInPoints, V3F_C4B_T2F_Quad* outQuad) {
    // In batch mode the coordinates are normalised against the atlas texture, not the sprite's
    // own.
    Texture2D* texture =
        _renderMode == RenderMode::QUAD_BATCHNODE ? (_textureAtlas ? _textureAtlas->getTexture() : nullptr) : _texture;
    if (!texture || !outQuad) return;
    const float f = contentScaleFactor();
    // Points become pixels before being divided by the texture's pixel size: x of 50 points at
    // factor 2 in a texture 400 pixels wide gives u = 0.25.
    const Rect r(rectInPoints.origin.x * f, rectInPoints.origin.y * f, rectInPoints.size.width * f,
                 rectInPoints.size.height * f);
    const float W = static_cast<float>(texture->getPixelsWide());
    const float H = static_cast<float>(texture->getPixelsHigh());
    // A texture without a size leaves the quad's coordinates untouched rather than dividing by
    // zero.
    if (!(W > 0.0f) || !(H > 0.0f)) return;

    if (!_rectRotated) {
        float left = r.origin.x / W;
        float right = (r.origin.x + r.size.width) / W;
        // v grows downwards in the texture, so the top edge has the smaller v.
        const float top = r.origin.y / H;
        const float bottom = (r.origin.y + r.size.height) / H;
        // Flipping swaps the u of the left and right corners.
        if (_flippedX) std::swap(left, right);
        outQuad->bottomLeft.texCoord = {left, bottom};
        outQuad->bottomRight.texCoord = {right, bottom};
        outQuad->topLeft.texCoord = {left, top};
        outQuad->topRight.texCoord = {right, top};
    } else {
        // The region's height runs along u and its width along v, and the corners are assigned
        // across the two axes to match the turn.
        const float left = r.origin.x / W;
        const float right = (r.origin.x + r.size.height) / W;
        float top = r.origin.y / H;
        float bottom = (r.origin.y + r.size.width) / H;
        // In a rotated region the image's width runs along v, so flipping swaps the two v values.
        if (_flippedX) std::swap(top, bottom);
        outQuad->bottomLeft.texCoord = {left, top};
        outQuad->bottomRight.texCoord = {left, bottom};
        outQuad->topLeft.texCoord = {right, top};
        outQuad->topRight.texCoord = {right, bottom};
    }
}

void Sprite::setVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad) {
    const float ux = _flippedX ? -_unflippedOffsetPositionFromCenter.x : _unflippedOffsetPositionFromCenter.x;
    // The offset places the trimmed rect inside the untrimmed size: untrimmed 100, rect 80 and
    // offset 0 put it 10 points in. Flipping mirrors the frame's x offset.
    _offsetPosition.x = ux + (_originalContentSize.width - _rect.size.width) / 2.0f;
    _offsetPosition.y = _unflippedOffsetPositionFromCenter.y + (_originalContentSize.height - _rect.size.height) / 2.0f;
    // Batched sprites place their quad in updateTransform, so only the dirty flag is raised.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
        return;
    }
    Vec2 o = _offsetPosition;
    // Only the plain quad scales its offset by the stretch; nine-slice cells are placed directly
    // in content space.
    if (_renderMode == RenderMode::QUAD) {
        o.x *= _stretchFactor.x;
        o.y *= _stretchFactor.y;
    }
    if (!outQuad) return;
    const float x1 = o.x + rect.origin.x;
    const float y1 = o.y + rect.origin.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    outQuad->bottomLeft.position = Vec3(x1, y1, 0.0f);
    outQuad->bottomRight.position = Vec3(x2, y1, 0.0f);
    outQuad->topLeft.position = Vec3(x1, y2, 0.0f);
    outQuad->topRight.position = Vec3(x2, y2, 0.0f);
}

void Sprite::setFlippedX(bool flippedX) {
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    // Batched sprites pick up the flip in updateTransform through setTextureCoords. Polygon
    // vertices are mirrored in place across the content width (x becomes width - x), and the quad
    // and nine-slice modes rebuild their mesh.
    if (_renderMode == RenderMode::QUAD_BATCHNODE) {
        setDirty(true);
    } else if (_renderMode == RenderMode::POLYGON) {
        for (int i = 0; i < _polyInfo.triangles.vertCount; ++i) {
            if (!_polyInfo.triangles.verts) break;
            float& x = _polyInfo.triangles.verts[i].position.x;
            x = _contentSize.width - x;
        }
    } else {
        updatePoly();
    }
}

void Sprite::setCenterRectNormalized(const Rect& rectTopLeft) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // The argument's origin is measured from the top and is stored from the bottom: y 0.1 with
    // height 0.2 becomes 1 - 0.1 - 0.2 = 0.7.
    const Rect rect(rectTopLeft.origin.x, 1.0f - rectTopLeft.origin.y - rectTopLeft.size.height, rectTopLeft.size.width,
                    rectTopLeft.size.height);
    if (nearRect(rect, _centerRectNormalized)) return;
    // A centre covering the whole rect means no slicing: the sprite returns to the plain quad and
    // its mesh arrays are freed.
    if (nearRect(rect, Rect(0, 0, 1, 1))) {
        _centerRectNormalized = rect;
        _renderMode = RenderMode::QUAD;
        _polyInfo.setQuad(&_quad);
        _trianglesVertex.reset();
        _trianglesIndex.reset();
    } else {
        if (_renderMode != RenderMode::SLICE9) {
            // Arrays kept from an earlier nine-slice life (a batch node let the sprite go) are reused.
            if (!_trianglesVertex) _trianglesVertex.reset(new (std::nothrow) V3F_C4B_T2F[16]);
            if (!_trianglesIndex) _trianglesIndex.reset(new (std::nothrow) unsigned short[54]);
            if (!_trianglesVertex || !_trianglesIndex) {
                // Without the mesh the sprite keeps drawing its plain quad.
                _trianglesVertex.reset();
                _trianglesIndex.reset();
                return;
            }
            // Each cell's six indices use its bottom-left grid vertex a, the one to its right (a +
            // 1) and the two above (a + 4, a + 5). They form triangles (a + 4, a, a + 5) and (a +
            // 1, a + 5, a).
            static const int corners[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
            for (int cell = 0; cell < 9; ++cell) {
                const auto a = static_cast<unsigned short>(corners[cell]);
                unsigned short* out = _trianglesIndex.get() + 6 * cell;
                out[0] = static_cast<unsigned short>(a + 4);
                out[1] = a;
                out[2] = static_cast<unsigned short>(a + 5);
                out[3] = static_cast<unsigned short>(a + 1);
                out[4] = static_cast<unsigned short>(a + 5);
                out[5] = a;
            }
            _renderMode = RenderMode::SLICE9;
        }
        _centerRectNormalized = rect;
    }
    // Stretch, then mesh, then colour: the new vertices need the stretch, and are then given the
    // current colour.
    updateStretchFactor();
    updatePoly();
    updateColor();
}

// Turns the stored bottom-based origin back into the top-based form the setter takes.
Rect Sprite::getCenterRectNormalized() const {
    const Rect& c = _centerRectNormalized;
    return Rect(c.origin.x, 1.0f - c.origin.y - c.size.height, c.size.width, c.size.height);
}

void Sprite::setCenterRect(const Rect& rectInPoints) {
    if (_renderMode != RenderMode::QUAD && _renderMode != RenderMode::SLICE9) return;
    // A sprite with no size has nothing to slice. The points are normalised by the texture rect's
    // size: a centre 50 points wide in a rect of 100 becomes 0.5.
    if (_originalContentSize.width == 0.0f && _originalContentSize.height == 0.0f) return;
    const float w = _rect.size.width;
    const float h = _rect.size.height;
    setCenterRectNormalized(Rect(rectInPoints.origin.x / w, rectInPoints.origin.y / h, rectInPoints.size.width / w,
                                 rectInPoints.size.height / h));
}

Rect Sprite::getCenterRect() const {
    Rect r = getCenterRectNormalized();
    r.origin.x *= _rect.size.width;
    r.size.width *= _rect.size.width;
    r.origin.y *= _rect.size.height;
    r.size.height *= _rect.size.height;
    return r;
}

// ---- batching ----

void Sprite::setBatchNode(SpriteBatchNode* batchNode) {
    _batchNode = batchNode;
    // Leaving a batch puts the quad back in local space: the rect at its offset, without the batch
    // transform.
    if (!batchNode) {
        _renderMode = RenderMode::QUAD;
        _atlasIndex = -1;
        _textureAtlas = nullptr;
        _recursiveDirty = false;
        _dirty = false;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        _quad.bottomLeft.position = Vec3(x1, y1, 0.0f);
        _quad.bottomRight.position = Vec3(x2, y1, 0.0f);
        _quad.topLeft.position = Vec3(x1, y2, 0.0f);
        _quad.topRight.position = Vec3(x2, y2, 0.0f);
        // The polygon a frame gave is gone with the mode: draw the quad.
        _polyInfo.setQuad(&_quad);
    } else {
        // Joining a batch resets the cached transform and borrows the batch node's atlas for the
        // sprite's quad.
        _renderMode = RenderMode::QUAD_BATCHNODE;
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = batchNode->getTextureAtlas();
    }
}

void Sprite::updateTransform() {
    // Only a dirty batched sprite rewrites its atlas quad; all others go straight to Node's
    // update.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(_parent);
        // A sprite directly under the batch, or with no parent, uses its own transform. One under
        // another sprite chains its parent's transform to the batch.
        const bool parentIsBatch = !_parent || _parent == static_cast<Node*>(_batchNode);
        // An invisible sprite, or one whose sprite parent is hidden, collapses its quad to a
        // point, so the atlas draws nothing for it.
        if (!_visible || (!parentIsBatch && parentSprite && parentSprite->_shouldBeHidden)) {
            _quad.bottomLeft.position = Vec3();
            _quad.bottomRight.position = Vec3();
            _quad.topLeft.position = Vec3();
            _quad.topRight.position = Vec3();
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentIsBatch || !parentSprite) {
                _transformToBatch = getNodeToParentTransform();
            } else {
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const float* m = _transformToBatch.m;
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // Only the 2D part of the matrix is applied (m[0], m[1], m[4], m[5], with translation
            // m[12] and m[13]); z is the sprite's own positionZ.
            auto map = [m, this](float x, float y) {
                return Vec3(x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], _positionZ);
            };
            _quad.bottomLeft.position = map(x1, y1);
            _quad.bottomRight.position = map(x2, y1);
            _quad.topRight.position = map(x2, y2);
            _quad.topLeft.position = map(x1, y2);
            // Texture coordinates are refreshed as well, so a flip made since the last update
            // shows.
            setTextureCoords(_rect, &_quad);
        }
        if (_textureAtlas) _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    // Node's update then carries the pass on to the children.
    Node::updateTransform();
}

void Sprite::markTransformDirty() {
    // A sprite already marked recursively dirty has had its subtree marked, so the walk is
    // skipped.
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    // Only sprite children are marked; other kinds of node are passed over.
    for (Node* child : _children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    // The walk stops at the nearest sprite ancestor below the batch node, whose own call carries
    // it further up.
    Node* node = _parent;
    while (node && node != static_cast<Node*>(_batchNode)) {
        if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
            break;  // that call walks on up
        }
        node = node->getParent();
    }
}

// Transform setters: Node's operation, then the batched quad is due again.
void Sprite::setScaleX(float s) {
    Node::setScaleX(s);
    markTransformDirty();
}
void Sprite::setScaleY(float s) {
    Node::setScaleY(s);
    markTransformDirty();
}
void Sprite::setScale(float s) {
    Node::setScale(s);
    markTransformDirty();
}
void Sprite::setScale(float sx, float sy) {
    Node::setScale(sx, sy);
    markTransformDirty();
}
void Sprite::setPosition(const Vec2& p) {
    Node::setPosition(p);
    markTransformDirty();
}
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markTransformDirty();
}
void Sprite::setPositionZ(float z) {
    Node::setPositionZ(z);
    markTransformDirty();
}
void Sprite::setSkewX(float degrees) {
    Node::setSkewX(degrees);
    markTransformDirty();
}
void Sprite::setSkewY(float degrees) {
    Node::setSkewY(degrees);
    markTransformDirty();
}
void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markTransformDirty();
}
void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    markTransformDirty();
}
void Sprite::setRotation(float degrees) {
    Node::setRotation(degrees);
    markTransformDirty();
}
void Sprite::setAxisRotationX(float degrees) {
    Node::setAxisRotationX(degrees);
    markTransformDirty();
}
void Sprite::setAxisRotationY(float degrees) {
    Node::setAxisRotationY(degrees);
    markTransformDirty();
}
void Sprite::setPositionIgnoresAnchor(bool ignore) { Node::setPositionIgnoresAnchor(ignore); }

// ---- children ----

void Sprite::addChild(Node* child) {
    if (!child) return;
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Sprite::addChild(Node* child, int localZOrder) {
    if (!child) return;
    addChild(child, localZOrder, child->getName());
}

bool Sprite::enterBatch(Node* child) {
    // Outside batch mode any child is accepted; false only refuses a non-sprite child of a batched
    // sprite.
    if (_renderMode != RenderMode::QUAD_BATCHNODE || !_batchNode) return true;
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        log("Sprite::addChild: a batched sprite only takes sprites as children");
        return false;
    }
    // Node refuses a child that has a parent already; it must not reach the atlas either.
    if (child->getParent()) return true;
    // The child's quad joins the batch atlas before Node adds it, and the sorting chain is marked
    // dirty.
    _batchNode->appendChild(sprite);
    if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    return true;
}

void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (!child || !enterBatch(child)) return;
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || !enterBatch(child)) return;
    Node::addChild(child, localZOrder, name);
}

void Sprite::reorderChild(Node* child, int localZOrder) {
    // The batch node is asked to reorder only while the flag is clear; sortChildren clears it
    // again.
    if (child && _renderMode == RenderMode::QUAD_BATCHNODE && _batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    // Only a real child of this sprite is taken out of the atlas.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _batchNode && child && child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildren(bool cleanup) {
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _batchNode) {
        for (Node* child : _children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildren(cleanup);
}

void Sprite::sortChildren() {
    if (!_reorderChildDirty) return;
    Node::sortChildren();
    // Batched sprites also sort each child, so the whole subtree is ordered before the flag
    // clears.
    if (_renderMode == RenderMode::QUAD_BATCHNODE && _batchNode) {
        for (Node* child : _children) child->sortChildren();
    }
    _reorderChildDirty = false;
}

// ---- drawing ----

void Sprite::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) {
    if (!_texture || !renderer) return;
    Camera* visiting = Camera::getVisitingCamera();
    Camera* defaultCamera = Director::getInstance()->getRunningSceneCamera();
    // A camera other than the scene's default always tests visibility again. The default camera
    // tests again only when the transform or its view projection has changed; otherwise the last
    // result is reused.
    if (visiting != defaultCamera) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    } else if ((flags & FLAGS_TRANSFORM_DIRTY) || (visiting && visiting->isViewProjectionUpdated())) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) return;
    // The texture itself, not its name: a split-alpha program needs the alpha companion bound too.
    _trianglesCommand.init(_globalZOrder, _texture, _glProgramState, _blendFunc, _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

std::string Sprite::getDescription() const {
    int textureName = 0;
    // A batched sprite reports the texture of the batch atlas, not its own.
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        Texture2D* texture = atlas ? atlas->getTexture() : nullptr;
        textureName = texture ? static_cast<int>(texture->getGLName()) : 0;
    } else if (_texture) {
        textureName = static_cast<int>(_texture->getGLName());
    }
    char text[96];
    // snprintf cuts the text to fit the 96-byte buffer.
    std::snprintf(text, sizeof(text), "<Sprite | Tag = %d, TextureID = %d>", _tag, textureName);
    return text;
}

}  // namespace dk
