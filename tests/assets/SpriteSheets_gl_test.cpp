// The generated sprite sheets as the game loads them: each sheet's texture through the texture
// cache and its frames through the sprite-frame cache. Frames lie inside their texture, apart and
// not empty; every frame name the match uses resolves; and the gameplay and classic sheets are drawn
// frame by frame into sheets_contact.png for a person to look at.
#include "engine/core/base/Value.h"
#include "engine/core/files/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/assets/ResourceScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace dk::test {
namespace {

struct LoadedFrame {
    std::string name;
    SpriteFrame* frame = nullptr;
};

class SpriteSheetsTest : public ResourceSceneTest {
protected:
    // Loads the sheet of one resolution folder the way the start-up loader does; its frames in the
    // order the sheet lists them. The texture through `texture` when asked for.
    std::vector<LoadedFrame> loadSheet(const std::string& resolution, const std::string& sheet,
                                       Texture2D** texture = nullptr) {
        const std::string base = resolution + "/" + sheet;
        Texture2D* sheetTexture = _director->getTextureCache()->addImage(base + ".webp");
        EXPECT_NE(sheetTexture, nullptr) << base << ".webp";
        if (texture) *texture = sheetTexture;
        if (!sheetTexture) return {};
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist", sheetTexture);

        FileUtils* files = FileUtils::getInstance();
        const ValueMap sheetDict = files->getValueMapFromFile(files->resolveFullPath(base + ".plist"));
        auto frames = sheetDict.find("frames");
        EXPECT_TRUE(frames != sheetDict.end() && frames->second.getType() == Value::Type::MAP) << base;
        std::vector<LoadedFrame> loaded;
        if (frames == sheetDict.end() || frames->second.getType() != Value::Type::MAP) return loaded;
        for (const auto& [name, entry] : frames->second.asValueMap()) {
            SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            EXPECT_NE(frame, nullptr) << base << ": " << name;
            if (frame) loaded.push_back({name, frame});
        }
        std::sort(loaded.begin(), loaded.end(),
                  [](const LoadedFrame& a, const LoadedFrame& b) { return a.name < b.name; });
        return loaded;
    }
};

// The frame's rectangle as it lies in the texture: a rotated frame's width runs along the texture's y.
Rect placedRect(const SpriteFrame* frame) {
    Rect r = frame->getRectInPixels();
    if (frame->isRotated()) std::swap(r.size.width, r.size.height);
    return r;
}

TEST_F(SpriteSheetsTest, FramesLieInsideTheirTextureApartAndNotEmpty) {
    for (const char* resolution : {"hd", "sd"}) {
        for (std::string_view sheetName : XJMatchResourceNames::kSheets) {
            const std::string sheet(sheetName);
            SCOPED_TRACE(std::string(resolution) + "/" + sheet);
            SpriteFrameCache::destroyInstance();
            Texture2D* texture = nullptr;
            const std::vector<LoadedFrame> frames = loadSheet(resolution, sheet, &texture);
            ASSERT_NE(texture, nullptr);
            ASSERT_FALSE(frames.empty());
            const float width = float(texture->getPixelsWide());
            const float height = float(texture->getPixelsHigh());
            for (size_t i = 0; i < frames.size(); ++i) {
                const SpriteFrame* frame = frames[i].frame;
                SCOPED_TRACE(frames[i].name);
                EXPECT_EQ(frame->getTexture(), texture);
                const Rect r = placedRect(frame);
                EXPECT_GT(r.size.width, 0.0f);
                EXPECT_GT(r.size.height, 0.0f);
                EXPECT_GE(r.getMinX(), 0.0f);
                EXPECT_GE(r.getMinY(), 0.0f);
                EXPECT_LE(r.getMaxX(), width);
                EXPECT_LE(r.getMaxY(), height);
                // The trimmed picture fits inside its untrimmed box.
                EXPECT_LE(frame->getRectInPixels().size.width, frame->getOriginalSizeInPixels().width);
                EXPECT_LE(frame->getRectInPixels().size.height, frame->getOriginalSizeInPixels().height);
                for (size_t j = i + 1; j < frames.size(); ++j) {
                    const Rect o = placedRect(frames[j].frame);
                    const bool apart = r.getMaxX() <= o.getMinX() || o.getMaxX() <= r.getMinX() ||
                        r.getMaxY() <= o.getMinY() || o.getMaxY() <= r.getMinY();
                    EXPECT_TRUE(apart) << "overlaps " << frames[j].name;
                }
            }
        }
    }
}

TEST_F(SpriteSheetsTest, EveryFrameTheMatchNamesResolvesThroughTheFrameCache) {
    for (std::string_view sheet : XJMatchResourceNames::kSheets) loadSheet("hd", std::string(sheet));
    std::vector<std::string_view> wanted(XJMatchResourceNames::kFrames.begin(), XJMatchResourceNames::kFrames.end());
    wanted.insert(wanted.end(), XJMatchResourceNames::kObstacleFrames.begin(),
                  XJMatchResourceNames::kObstacleFrames.end());
    for (std::string_view name : wanted) {
        SCOPED_TRACE(name);
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(name));
        ASSERT_NE(frame, nullptr);
        Sprite* sprite = Sprite::createWithSpriteFrameName(std::string(name));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), frame->getTexture());
        EXPECT_EQ(sprite->getContentSize(), frame->getOriginalSize());
    }
}

TEST_F(SpriteSheetsTest, ContactSheetShowsEveryGameplayAndClassicFrame) {
    std::vector<LoadedFrame> frames = loadSheet("hd", "gameplay");
    const std::vector<LoadedFrame> classic = loadSheet("hd", "classic_f");
    frames.insert(frames.end(), classic.begin(), classic.end());
    ASSERT_GE(frames.size(), 20u);

    // A dusk-blue court colour: white net and glass, dark shadows and the orange rim all show on it.
    const Color4B background(52, 64, 92, 255);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(background));
    constexpr int kColumns = 7;
    const int rows = int((frames.size() + kColumns - 1) / kColumns);
    const float cellW = 1500.0f / kColumns;
    const float cellH = 750.0f / float(rows);
    struct Cell {
        std::string name;
        Rect box;  // where the picture was drawn, in window pixels
    };
    std::vector<Cell> cells;
    for (size_t i = 0; i < frames.size(); ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrame(frames[i].frame);
        ASSERT_NE(sprite, nullptr) << frames[i].name;
        const Size size = sprite->getContentSize();
        const float scale = std::min({1.0f, cellW * 0.85f / size.width, cellH * 0.85f / size.height});
        const float cx = cellW * (float(i % kColumns) + 0.5f);
        const float cy = 750.0f - cellH * (float(i / kColumns) + 0.5f);
        sprite->setScale(scale);
        sprite->setPosition(cx, cy);
        scene->addChild(sprite);
        const float w = size.width * scale, h = size.height * scale;
        cells.push_back({frames[i].name, Rect(cx - w / 2, cy - h / 2, w, h)});
    }
    _director->runWithScene(scene);
    tick();
    const Frame& frame = _view->lastFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("sheets_contact.png"));

    const RGBA bg{background.r, background.g, background.b, 255};
    for (const Cell& cell : cells) {
        SCOPED_TRACE(cell.name);
        int shown = 0, outside = 0;
        const int x0 = int(cell.box.getMinX()), x1 = int(cell.box.getMaxX());
        const int y0 = int(cell.box.getMinY()), y1 = int(cell.box.getMaxY());
        for (int y = std::max(0, y0); y < std::min(frame.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(frame.width, x1); ++x)
                if (!near(frame.at(x, y), bg, 6)) ++shown;
        // Just outside the picture's box nothing of it may show.
        for (int x = x0 - 4; x <= x1 + 4; ++x)
            for (int y : {y0 - 4, y1 + 4})
                if (x >= 0 && x < frame.width && y >= 0 && y < frame.height && !near(frame.at(x, y), bg, 6)) ++outside;
        EXPECT_GT(shown, int(cell.box.size.width * cell.box.size.height) / 20) << "the picture barely shows";
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
}  // namespace dk::test
