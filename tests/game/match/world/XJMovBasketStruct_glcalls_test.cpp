// The basket structure built from sprite frames of known sizes (no texture needed; the exhaust makes
// its buffers in the GL call recorder): the classic stand and the Jupiter rocket hoop with their
// parts in order and in place, the engine callbacks, and the exhaust shared by every Jupiter match.
#include "game/match/world/XJMovBasketStruct.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/scene/actions/ActionManager.h"
#include "engine/scene/particles/ParticleSystem.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/support/XJUtilities.h"
#include "tests/game/match/MatchTestResources.h"
#include "tests/support/TestPaths.h"

namespace {

// The basket frames at their art sizes, on no texture.
void addBasketFrames() {
    const std::vector<std::tuple<const char*, float, float>> sizes = {{"cf_basketHoop.png", 86, 22},
                                                                      {"cf_basketBackboard.png", 160, 180},
                                                                      {"cf_basketBackboard_half.png", 100, 180},
                                                                      {"cf_basketStruct.png", 200, 504},
                                                                      {"cf_basketShadow.png", 240, 26},
                                                                      {"cf_basketWheel00.png", 32, 32},
                                                                      {"cf_basketWheel01.png", 26, 26},
                                                                      {"jf_basketHoop.png", 86, 22},
                                                                      {"jf_basketBackboard.png", 160, 210},
                                                                      {"jf_basketBackboard_half.png", 90, 320},
                                                                      {"jf_engine_fire.png", 30, 46}};
    dk::ValueMap frames;
    for (const auto& [name, w, h] : sizes) {
        dk::ValueMap f;
        f["x"] = dk::Value(0.0f);
        f["y"] = dk::Value(0.0f);
        f["width"] = dk::Value(w);
        f["height"] = dk::Value(h);
        f["offsetX"] = dk::Value(0.0f);
        f["offsetY"] = dk::Value(0.0f);
        f["originalWidth"] = dk::Value(int(w));
        f["originalHeight"] = dk::Value(int(h));
        frames[name] = dk::Value(f);
    }
    dk::ValueMap sheet;
    sheet["frames"] = dk::Value(frames);
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, nullptr);
}

// Writes a minimal exhaust plist at particles/d_basketEngine.plist in a fresh temp dir and returns
// that dir, which the Jupiter tests put on the search paths. Its maxParticles of 120 is the number
// the sharing test expects back, or 120 * 0.3 on a low-res device.
std::string engineDir() {
    const auto dir = dk::test::makeTempDir("basketEngine");
    std::filesystem::create_directories(dir + "/particles");
    std::ofstream(dir + "/particles/d_basketEngine.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>120</real><key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>0.45</real></dict></plist>\n";
    return dir;
}

// The constructor registers the frames before each test and the destructor destroys the frame
// cache after it, so every test starts from the same eleven frames.
class BasketStruct : public ::testing::Test {
protected:
    BasketStruct() { addBasketFrames(); }
    ~BasketStruct() override {
        // The layer is dropped before the cache goes, so the parts hung on it are let go first.
        layer = nullptr;
        dk::SpriteFrameCache::destroyInstance();
    }

    // Builds a basket of the given field type on `layer`. initBasket takes the position by
    // reference and writes it back, so the check below holds it to `at` minus the visible origin.
    // The ground defaults to 30.
    XJMovBasketStruct* build(int type, const dk::Vec2& at, float ground = 30.0f) {
        XJMovBasketStruct* s = XJMovBasketStruct::create();
        EXPECT_NE(s, nullptr);
        dk::Vec2 position = at;
        s->initBasket(position, layer, type, ground);
        EXPECT_EQ(position, XJUtilities::subtractVisibleOrigin(at)) << "handed back without the visible origin";
        return s;
    }

    // Part names in the order getParts() holds them, which the tests compare as a whole list.
    static std::vector<std::string> names(const XJMovBasketStruct* s) {
        std::vector<std::string> n;
        for (const auto& p : s->getParts()) n.push_back(p.name);
        return n;
    }
    // First part with that name, or nullptr, which expectAt then turns into a failure.
    static dk::Node* node(const XJMovBasketStruct* s, const std::string& name) {
        for (const auto& p : s->getParts())
            if (p.name == name) return p.node;
        return nullptr;
    }

    // Retained, so it outlives autorelease pool clears. The hoop and the half backboard are hung
    // on it rather than on the structure.
    dk::RefPtr<dk::Node> layer = dk::retained(dk::Node::create());
};

// The ASSERT only returns from this helper, so a missing node stops the position checks but not
// the rest of the test.
void expectAt(const dk::Node* n, float x, float y) {
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->getPositionX(), x, 1e-3);
    EXPECT_NEAR(n->getPositionY(), y, 1e-3);
}

}  // namespace

TEST_F(BasketStruct, TheClassicBasketStandsOnItsWheeledStand) {
    const dk::Vec2 p(1150, 420);
    XJMovBasketStruct* s = build(0, p);
    // Type 0 is the classic field.
    EXPECT_EQ(s->getFieldType(), 0);
    EXPECT_EQ(names(s),
              (std::vector<std::string>{"BHoop", "BBackboard", "BBackboardHalf", "BStructure", "BWheel00", "BWheel01",
                                        "BWheel02", "BWheel03"}));
    // Every classic part has a zero offset and neither flag, the wheel parts included.
    for (const auto& part : s->getParts()) {
        EXPECT_EQ(part.offset, dk::Vec2::ZERO);
        EXPECT_FALSE(part.isWheel);
        EXPECT_FALSE(part.isShadow);
    }
    dk::Node* hoop = node(s, "BHoop");
    dk::Node* board = node(s, "BBackboard");
    dk::Node* half = node(s, "BBackboardHalf");
    dk::Node* stand = node(s, "BStructure");
    // 415 is the rim's 420 less 5. The hoop's x, 1150 - 43 + 5 = 1112, is the anchor the board
    // hangs from.
    expectAt(hoop, 1150 - 43 + 5, 415);
    // Board at 1112 - 112 = 1000 and 415 + 63 = 478. The half board and the stand below are placed
    // from those two numbers.
    expectAt(board, 1112 - 0.7f * 160, 415 + 0.35f * 180);
    // 968, 480.
    expectAt(half, 1000 - 0.32f * 100, 478 + 2);
    // 880, 278.4: the stand hangs well below the board.
    expectAt(stand, 1000 - 0.6f * 200, 480 - 0.4f * 504);
    // Who shows what, at which depth.
    EXPECT_EQ(hoop->getParent(), layer);
    EXPECT_EQ(hoop->getLocalZOrder(), 3);
    EXPECT_EQ(board->getParent(), s);
    EXPECT_EQ(board->getLocalZOrder(), 4);
    EXPECT_EQ(half->getParent(), layer);
    EXPECT_EQ(half->getLocalZOrder(), 2);
    EXPECT_EQ(stand->getParent(), s);
    EXPECT_EQ(stand->getLocalZOrder(), 2);
    struct Wheel {
        const char* name;
        float x, y;
        int z;
    };
    // Positions are in the stand's own space. Wheels 02 and 03 sit at z -1, behind the stand.
    for (const Wheel w : {Wheel{"BWheel00", 25, 20, 2}, Wheel{"BWheel01", 150, 20, 2}, Wheel{"BWheel02", 65, 36, -1},
                          Wheel{"BWheel03", 188, 36, -1}}) {
        SCOPED_TRACE(w.name);
        dk::Node* n = node(s, w.name);
        expectAt(n, w.x, w.y);
        EXPECT_EQ(n->getParent(), stand);
        EXPECT_EQ(n->getLocalZOrder(), w.z);
    }
    // The shadow is the stand's, not a part: 4 wheels and the shadow.
    ASSERT_EQ(stand->getChildCount(), 5u);
    const dk::Node* shadow = nullptr;
    // The shadow is told apart from wheels 02 and 03, which share z -1, by its 240 width.
    for (const dk::Node* c : stand->getChildren())
        if (c->getLocalZOrder() == -1 && c->getContentSize().width == 240) shadow = c;
    // Centred on the 200-wide stand; 0.02 * 504 = 10.08 up.
    expectAt(shadow, 100, 0.02f * 504);
    // A classic basket has no engine: no callbacks and no flame.
    EXPECT_FALSE(s->engineOnCallback);
    EXPECT_FALSE(s->engineOffCallback);
    EXPECT_EQ(s->getEngineFlame(), nullptr);
}

TEST_F(BasketStruct, TheJupiterBasketFliesOnAnEngineThatTheEventsSwitch) {
    // The exhaust plist is found through this path for as long as `paths` lives.
    matchtest::ScopedSearchPaths paths({engineDir()});
    const dk::Vec2 p(1150, 420);
    XJMovBasketStruct* s = build(2, p, 28.0f);
    // No stand or wheels: four parts, with the shadow as a part of its own.
    EXPECT_EQ(names(s), (std::vector<std::string>{"BHoop", "BBackboard", "BBackboardHalf", "BShadow"}));
    dk::Node* hoop = node(s, "BHoop");
    dk::Node* board = node(s, "BBackboard");
    dk::Node* half = node(s, "BBackboardHalf");
    dk::Node* shadow = node(s, "BShadow");
    // The hoop sits at 1112 and the board at 1112 - 88 = 1024, with its y at 415 + 0.29 * 210 =
    // 475.9. The half board is 12.15 left of that and 2 higher.
    expectAt(hoop, 1112, 415);
    expectAt(board, 1112 - 0.55f * 160, 415 + 0.29f * 210);
    expectAt(half, 1024 - 0.135f * 90, 415 + 60.9f + 2);
    // The shadow is under the hoop, on the given ground of 28, at half opacity.
    expectAt(shadow, 1112, 28);
    EXPECT_EQ(shadow->getOpacity(), 128);
    EXPECT_EQ(shadow->getParent(), s);
    EXPECT_EQ(shadow->getLocalZOrder(), -1);

    // The flame hangs on the half board, hidden, with one action already running.
    dk::Sprite* flame = s->getEngineFlame();
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->getParent(), half);
    EXPECT_EQ(flame->getLocalZOrder(), 1);
    expectAt(flame, 47, 32);
    EXPECT_FALSE(flame->isVisible());
    EXPECT_EQ(flame->getActionManager()->getNumberOfRunningActionsInTarget(flame), 1u) << "the flicker runs for ever";

    // The exhaust is looked up by name on the particle manager's singleton. It sits 8 above the
    // flame, hidden and inactive.
    dk::ParticleSystem* exhaust = XJParticleManager::getInstance()->getParticleSystem("ps_bEngine");
    ASSERT_NE(exhaust, nullptr);
    EXPECT_EQ(exhaust->getParent(), half);
    expectAt(exhaust, 47, 40);
    EXPECT_FLOAT_EQ(exhaust->getScale(), 1.0f);
    EXPECT_FALSE(exhaust->isVisible());
    EXPECT_FALSE(exhaust->isActive());

    // Both callbacks switch the flame and the exhaust together, visibility and emission alike.
    ASSERT_TRUE(s->engineOnCallback);
    ASSERT_TRUE(s->engineOffCallback);
    s->engineOnCallback();
    EXPECT_TRUE(flame->isVisible());
    EXPECT_TRUE(exhaust->isVisible());
    EXPECT_TRUE(exhaust->isActive());
    s->engineOffCallback();
    EXPECT_FALSE(flame->isVisible());
    EXPECT_FALSE(exhaust->isVisible());
    EXPECT_FALSE(exhaust->isActive());
    // The exhaust lives on in the manager after the test, so it is detached here.
    exhaust->removeFromParent();
}

TEST_F(BasketStruct, TwoJupiterMatchesShareOneExhaustThatShrinksOnlyOnce) {
    matchtest::ScopedSearchPaths paths({engineDir()});
    XJMovBasketStruct* first = build(2, dk::Vec2(1150, 420));
    dk::ParticleSystem* exhaust = XJParticleManager::getInstance()->getParticleSystem("ps_bEngine");
    ASSERT_NE(exhaust, nullptr);
    const int afterFirst = exhaust->getTotalParticles();
    // On a low-res device the count is cut to 36.
    EXPECT_EQ(afterFirst, XJUtilities::isLowResDevice() ? static_cast<int>(120 * 0.3f) : 120);
    // The first match's scene goes away: its nodes end, and the exhaust leaves its parent.
    layer->removeAllChildren();
    (void)first;
    // Clearing the pool lets the first structure go; by then the exhaust has no parent.
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(exhaust->getParent(), nullptr);

    XJMovBasketStruct* second = build(2, dk::Vec2(1000, 380));
    // The second build reuses the same system and does not cut its particle count again.
    EXPECT_EQ(XJParticleManager::getInstance()->getParticleSystem("ps_bEngine"), exhaust) << "one system";
    EXPECT_EQ(exhaust->getTotalParticles(), afterFirst);
    EXPECT_EQ(exhaust->getParent(), node(second, "BBackboardHalf")) << "attached to the new basket";
    exhaust->removeFromParent();
}
