/*
 * Turns sprite sheet dictionaries into named SpriteFrame objects held in one shared cache. A sheet
 * comes from a file, skipped when that name was loaded before, or as an already parsed dictionary.
 * Each entry of its "frames" map is decoded according to the sheet's format and checked by
 * frameFault. It is then stored under its name unless that name already exists, and format 3 adds
 * aliases, a polygon and an anchor. Lookups try the frame name first and then the alias table.
 */
#include "engine/scene/sprites/SpriteFrameCache.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/files/FileUtils.h"
#include "engine/core/math/GeometryText.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/renderer/images/NinePatchImageParser.h"
#include "engine/scene/sprites/PolygonInfo.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace dk {

namespace {

SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;

const Value& member(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    // A missing key reads as the shared Value::Null, so the converters below return whatever a
    // null value converts to instead of failing.
    return it != map.end() ? it->second : Value::Null;
}

float floatOf(const ValueMap& map, const char* key) { return member(map, key).asFloat(); }
std::string stringOf(const ValueMap& map, const char* key) { return member(map, key).asString(); }

// atoi without its undefined behaviour on values outside int: those are clamped.
int toInt(const char* text) {
    // strtol returns 0 for text that holds no number. On a 64-bit long, a value such as
    // 99999999999 is then clamped to INT_MAX.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool finite(float v) { return std::isfinite(v); }

// Why a frame cannot be used, or null when it can: every number finite, and the rectangle (turned
// when stored turned) within the texture's pixels when the texture is known.
const char* frameFault(const Rect& rect, bool rotated, const Vec2& offset, const Size& original,
                       const Texture2D* texture) {
    if (!finite(rect.origin.x) || !finite(rect.origin.y) || !finite(rect.size.width) || !finite(rect.size.height) ||
        !finite(offset.x) || !finite(offset.y) || !finite(original.width) || !finite(original.height)) {
        return "its rectangle, offset or size is not a finite number";
    }
    // Without a texture, only the finiteness test applies.
    if (texture == nullptr) return nullptr;
    // A rotated frame spans its height across and its width down. In a 256-pixel-wide texture, a
    // rotated 40 by 80 rectangle at x 200 needs 200 + 80 = 280 pixels and is refused.
    const float wide = rotated ? rect.size.height : rect.size.width;
    const float high = rotated ? rect.size.width : rect.size.height;
    const bool inside = rect.origin.x >= 0.0f && rect.origin.y >= 0.0f && wide >= 0.0f && high >= 0.0f &&
        rect.origin.x + wide <= static_cast<float>(texture->getPixelsWide()) &&
        rect.origin.y + high <= static_cast<float>(texture->getPixelsHigh());
    return inside ? nullptr : "its rectangle lies outside the texture";
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on first use. If init fails, the object is released and null is returned, and the
    // next call tries again.
    if (!s_sharedSpriteFrameCache) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache && !s_sharedSpriteFrameCache->init()) {
            s_sharedSpriteFrameCache->release();
            s_sharedSpriteFrameCache = nullptr;
        }
    }
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    if (!s_sharedSpriteFrameCache) return;
    SpriteFrameCache* cache = s_sharedSpriteFrameCache;
    // The shared pointer is cleared before the release, so any later getInstance builds a fresh
    // cache.
    s_sharedSpriteFrameCache = nullptr;
    cache->release();
}

bool SpriteFrameCache::init() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    // The set is allocated without throwing; a failed allocation makes init, and so getInstance,
    // fail.
    _loadedFileNames.reset(new (std::nothrow) std::unordered_set<std::string>());
    return _loadedFileNames != nullptr;
}

SpriteFrameCache::~SpriteFrameCache() {
    _loadedFileNames.reset();
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // A repeat load is detected by the name as passed, before its path is resolved.
    if (_loadedFileNames->count(plist)) return;
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->resolveFullPath(plist));
    addSpriteFramesWithDictionary(dictionary, texture);
    // The name is recorded even when the dictionary added nothing, so a sheet with no usable
    // frames is not read again.
    _loadedFileNames->insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    const Value& framesValue = member(dictionary, "frames");
    // A dictionary without a "frames" map adds nothing.
    if (framesValue.getType() != Value::Type::MAP) return;
    const ValueMap& frames = framesValue.asValueMap();

    // Without metadata the format is 0; textureSize matters only to format-3 polygons.
    int format = 0;
    Size textureSize;
    const Value& metadataValue = member(dictionary, "metadata");
    if (metadataValue.getType() == Value::Type::MAP) {
        const ValueMap& metadata = metadataValue.asValueMap();
        format = member(metadata, "format").asInt();
        if (metadata.count("size")) textureSize = sizeFromString(stringOf(metadata, "size"));
    }
    // A later version of the frame dictionaries cannot be read: the sheet adds nothing.
    if (format < 0 || format > 3) return;

    std::string texturePath;
    // The texture's file path is looked up only to read the image for nine-patch frames.
    if (texture) {
        if (TextureCache* textures = Director::getInstance()->getTextureCache())
            texturePath = textures->getTextureFilePath(texture);
    }
    RefPtr<Image> image;
    bool imageTried = false;  // one attempt per sheet, even when the file cannot be read
    NinePatchImageParser parser;

    for (const auto& [name, entry] : frames) {
        // Skipping here also skips the entry's aliases.
        if (_spriteFrames.contains(name)) continue;  // the first sheet keeps the name
        if (entry.getType() != Value::Type::MAP) continue;
        const ValueMap& frameDict = entry.asValueMap();

        // The frame's geometry in texture pixels, as its format writes it.
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        Size sourceSize;  // format 3: the frame of reference of the polygon
        if (format == 0) {
            rect = Rect(floatOf(frameDict, "x"), floatOf(frameDict, "y"), floatOf(frameDict, "width"),
                        floatOf(frameDict, "height"));
            offset = Vec2(floatOf(frameDict, "offsetX"), floatOf(frameDict, "offsetY"));
            const int originalWidth = member(frameDict, "originalWidth").asInt();
            const int originalHeight = member(frameDict, "originalHeight").asInt();
            // Negated in long long: the absolute value of INT_MIN does not fit an int.
            original =
                Size(static_cast<float>(std::llabs(originalWidth)), static_cast<float>(std::llabs(originalHeight)));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(stringOf(frameDict, "frame"));
            // Format 1 ignores any "rotated" key.
            rotated = format == 2 && member(frameDict, "rotated").asBool();
            offset = vec2FromString(stringOf(frameDict, "offset"));
            original = sizeFromString(stringOf(frameDict, "sourceSize"));
        } else {
            const Size spriteSize = sizeFromString(stringOf(frameDict, "spriteSize"));
            const Rect textureRect = rectFromString(stringOf(frameDict, "textureRect"));
            // The origin comes from textureRect, but the size comes from spriteSize.
            rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            rotated = member(frameDict, "textureRotated").asBool();
            offset = vec2FromString(stringOf(frameDict, "spriteOffset"));
            sourceSize = sizeFromString(stringOf(frameDict, "spriteSourceSize"));
            original = sourceSize;
        }
        if (const char* fault = frameFault(rect, rotated, offset, original, texture)) {
            log("SpriteFrameCache: frame \"%s\" refused: %s", name.c_str(), fault);
            continue;
        }

        SpriteFrame* frame = nullptr;
        if (format != 3) {
            frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        } else {
            // A missing "aliases" array counts as an empty one.
            const Value& aliases = member(frameDict, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                // Assignment overwrites, so an alias named twice points at the last frame that
                // names it. Aliases are recorded before the frame is built, so an alias can name a
                // frame whose creation then fails.
                for (const Value& alias : aliases.asValueVector()) _spriteFramesAliases[alias.asString()] = Value(name);
            }

            // The source size serves as the untrimmed size here and as the polygon's frame of
            // reference below.
            frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, sourceSize);

            if (frame && frameDict.count("vertices")) {
                PolygonInfo polygon;
                // A polygon that fails the checks is dropped, and the frame is still added without
                // one.
                if (initializePolygonInfo(textureSize, sourceSize, parseIntegerList(stringOf(frameDict, "vertices")),
                                          parseIntegerList(stringOf(frameDict, "verticesUV")),
                                          parseIntegerList(stringOf(frameDict, "triangles")), polygon)) {
                    frame->setPolygonInfo(polygon);
                }
            }
            if (frame && frameDict.count("anchor"))
                frame->setAnchorPoint(vec2FromString(stringOf(frameDict, "anchor")));
        }
        if (!frame) continue;

        // Runs only with a known texture, and only for names the parser recognises as nine-patch.
        if (texture && NinePatchImageParser::isNinePatchImage(name)) {
            // The sheet image is read at most once per call, however many nine-patch frames there
            // are. After a failed read the image stays null and the cap insets are skipped.
            if (!imageTried) {
                imageTried = true;
                image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                if (image && !image->initWithImageFile(texturePath)) image = nullptr;
            }
            if (image) {
                parser.setSpriteFrameInfo(image, frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        _spriteFrames.insert(name, frame);
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // A frame name wins over an alias of the same name.
    if (SpriteFrame* frame = _spriteFrames.at(name)) return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end()) return nullptr;
    const std::string target = alias->second.asString();
    // An alias whose target is empty or not cached yields null.
    return target.empty() ? nullptr : _spriteFrames.at(target);
}

// Splits on single spaces and passes each piece through toInt: "1 2  3" gives 1, 2, 0, 3, and an
// empty text gives a single 0.
std::vector<int> SpriteFrameCache::parseIntegerList(const std::string& text) {
    std::vector<int> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        const std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        result.push_back(toInt(piece.c_str()));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return result;
}

bool SpriteFrameCache::initializePolygonInfo(const Size& textureSize, const Size& spriteSize,
                                             const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                             const std::vector<int>& triangleIndices, PolygonInfo& info) const {
    // An odd trailing number is dropped, so 7 numbers make 3 vertices.
    const std::size_t vertexCount = vertices.size() / 2;
    // The cap of 65536 keeps every vertex reachable by the 16-bit indices stored below, 0 to
    // 65535.
    if (vertexCount == 0 || vertexCount > 65536) return false;
    if (verticesUV.size() < vertexCount * 2) return false;
    // Written as !(x > 0) so that a NaN size is refused too.
    if (!(textureSize.width > 0.0f) || !(textureSize.height > 0.0f)) return false;
    // Every triangle index must name an existing vertex before anything is allocated.
    for (int index : triangleIndices) {
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) return false;
    }

    // A non-positive content scale factor counts as 1.
    const float scale = Director::getInstance()->getContentScaleFactor() > 0.0f
        ? Director::getInstance()->getContentScaleFactor()
        : 1.0f;
    std::unique_ptr<V3F_C4B_T2F[]> verts(new (std::nothrow) V3F_C4B_T2F[vertexCount]);
    std::unique_ptr<unsigned short[]> indices(
        triangleIndices.empty() ? nullptr : new (std::nothrow) unsigned short[triangleIndices.size()]);
    if (!verts || (!triangleIndices.empty() && !indices)) return false;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        V3F_C4B_T2F& v = verts[i];
        // Y is flipped against the sprite height and both axes are divided by the scale: height
        // 100, y 20 and scale 2 give (100 - 20) / 2 = 40.
        v.position = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                          (spriteSize.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0.0f);
        v.color = Color4B(255, 255, 255, 255);
        // Texture coordinates are normalised by the sheet's texture size: u 64 in a 256-wide
        // texture becomes 0.25.
        v.texCoord.u = static_cast<float>(verticesUV[2 * i]) / textureSize.width;
        v.texCoord.v = static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height;
    }
    for (std::size_t i = 0; i < triangleIndices.size(); ++i)
        indices[i] = static_cast<unsigned short>(triangleIndices[i]);

    // The temporary owns the arrays; the caller's record receives a deep copy.
    PolygonInfo temporary;
    temporary.triangles.verts = verts.release();
    temporary.triangles.indices = indices.release();
    temporary.triangles.vertCount = static_cast<int>(vertexCount);
    temporary.triangles.indexCount = static_cast<int>(triangleIndices.size());
    // The rectangle is the sprite size as given, not divided by the scale.
    temporary.setRect(Rect(0, 0, spriteSize.width, spriteSize.height));
    info = temporary;
    return true;
}

}  // namespace dk
