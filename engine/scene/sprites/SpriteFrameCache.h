#pragma once
// The process-wide table of sprite frames by name, filled from sprite sheets: property lists whose
// "frames" entries describe the pictures packed into one texture (formats 0 to 3). A sheet is read
// once per name; the first sheet that defines a frame name keeps it.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/base/Map.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/Value.h"
#include "engine/core/math/Size.h"
#include "engine/scene/sprites/SpriteFrame.h"

namespace dk {

class PolygonInfo;
class Texture2D;

class SpriteFrameCache : public Ref {
public:
    // The one cache, made on first call; borrowed (it lives until destroyInstance). Engine thread only.
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;
    bool init();

    // Reads the property list once per name (as given) and adds its frames on the given texture.
    // An unreadable file or a sheet without frames is still marked as read.
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    // The frame stored under the name, else the frame an alias of that name points to, else null.
    // Borrowed: the cache holds the reference.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Decimal integers separated by single spaces; one entry more than the text has spaces, an
    // empty piece giving 0.
    static std::vector<int> parseIntegerList(const std::string& text);
    // Fills the polygon of a format-3 frame: positions in points with y turned upwards, texture
    // coordinates as fractions of the texture size. False (the polygon left untouched) when the lists
    // do not make a mesh: an index past the vertices, a texture-position list shorter than the
    // vertex list, or no texture size to divide by.
    bool initializePolygonInfo(const Size& textureSize, const Size& spriteSize, const std::vector<int>& vertices,
                               const std::vector<int>& verticesUV, const std::vector<int>& triangleIndices,
                               PolygonInfo& info) const;

protected:
    SpriteFrameCache() = default;

private:
    Map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::unique_ptr<std::unordered_set<std::string>> _loadedFileNames;
};

}  // namespace dk
