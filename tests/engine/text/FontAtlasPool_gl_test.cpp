// The atlas pool on the offscreen context: sharing and releasing, what tells atlases apart, the
// file-name lookup, fonts that cannot load, and purges, directly and through the director's reset,
// with stand-ins that answer the purge events the way TrueType labels do.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/RefPtr.h"
#include "engine/core/base/Value.h"
#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "tests/engine/text/AtlasFixture.h"
#include "tests/support/TestFiles.h"

namespace dk {
namespace {

namespace fs = std::filesystem;
using test::AtlasTest;
using test::fonts::kNoto;
using test::fonts::kRusso;

TrueTypeConfig configOf(const std::string& file, float size, int outline = 0, bool distanceField = false) {
    TrueTypeConfig config;
    config.fontFilePath = file;
    config.fontSize = size;
    config.outlineSize = outline;
    config.distanceFieldEnabled = distanceField;
    return config;
}

// Holds one pooled atlas and answers the atlas events as a TrueType label does: on the purge of
// its atlas it gives the atlas back (keeping the pointer to compare), on the reset it fetches a
// fresh one for its font.
class LabelStandIn {
public:
    LabelStandIn(std::string name, TrueTypeConfig config, std::vector<std::string>* log)
        : _name(std::move(name)), _config(std::move(config)), _log(log) {
        _atlas = FontAtlasPool::getTrueTypeAtlas(_config);
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        _purge.reset(EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* e) {
            if (e->getUserData() != _atlas) return;
            _log->push_back(_name + " purge");
            FontAtlasPool::releaseAtlas(_atlas);
        }));
        _reset.reset(EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* e) {
            if (e->getUserData() != _atlas) return;
            _log->push_back(_name + " reset");
            _atlas = FontAtlasPool::getTrueTypeAtlas(_config);
        }));
        dispatcher->addListenerWithPriority(_purge, 1);
        dispatcher->addListenerWithPriority(_reset, 2);
    }
    ~LabelStandIn() { stopListening(); }

    FontAtlas* atlas() const { return _atlas; }
    // Gives the atlas back to the pool; when the pool no longer knows it, drops the reference
    // directly so the test leaves nothing behind. Answers whether the pool took it.
    bool giveBack() {
        FontAtlas* atlas = std::exchange(_atlas, nullptr);
        if (!atlas) return true;
        if (FontAtlasPool::releaseAtlas(atlas)) return true;
        atlas->release();
        return false;
    }
    void stopListening() {
        EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
        for (RefPtr<EventListenerCustom>* listener : {&_purge, &_reset}) {
            if (!*listener) continue;
            dispatcher->removeEventListener(*listener);
            *listener = nullptr;
        }
    }

private:
    std::string _name;
    TrueTypeConfig _config;
    std::vector<std::string>* _log;
    FontAtlas* _atlas = nullptr;
    // Kept by the stand-in too: a director's reset drops the dispatcher's references.
    RefPtr<EventListenerCustom> _purge;
    RefPtr<EventListenerCustom> _reset;
};

TEST_F(AtlasTest, TwoRequestsShareOneAtlasUntilBothAreReleased) {
    FontAtlas* first = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    FontAtlas* second = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    ASSERT_TRUE(first->prepareLetterDefinitions(U"Q"));

    EXPECT_TRUE(FontAtlasPool::releaseAtlas(first));
    FontAtlas* again = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    EXPECT_EQ(again, first) << "released once: still registered";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(again));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(second));

    FontAtlas* fresh = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getReferenceCount(), 1u);
    EXPECT_TRUE(fresh->getLetterDefinitions().empty()) << "released twice: gone, so this one is new";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(fresh));
}

TEST_F(AtlasTest, SizeOutlineAndDistanceFieldTellAtlasesApart) {
    struct Case {
        const char* what;
        TrueTypeConfig a, b;
        bool shared;
    };
    const Case cases[] = {
        {"plain and distance field", configOf(kRusso, 30), configOf(kRusso, 30, 0, true), false},
        {"distance field and outline 2", configOf(kRusso, 30, 0, true), configOf(kRusso, 30, 2), false},
        {"plain and outline 2", configOf(kRusso, 30), configOf(kRusso, 30, 2), false},
        // A distance field is never drawn with an outline: the request is an outlined one.
        {"outline 2 with and without distance field", configOf(kRusso, 30, 2, true), configOf(kRusso, 30, 2), true},
        // Sizes count to the hundredth.
        {"30 and 30.001", configOf(kRusso, 30), configOf(kRusso, 30.001f), true},
        {"30 and 30.01", configOf(kRusso, 30), configOf(kRusso, 30.01f), false},
        {"distance fields of 30 and 30.001", configOf(kRusso, 30, 0, true), configOf(kRusso, 30.001f, 0, true), true},
        {"two fonts", configOf(kRusso, 30), configOf(kNoto, 30), false},
    };
    for (const Case& c : cases) {
        FontAtlas* a = FontAtlasPool::getTrueTypeAtlas(c.a);
        FontAtlas* b = FontAtlasPool::getTrueTypeAtlas(c.b);
        ASSERT_NE(a, nullptr) << c.what;
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(a == b, c.shared) << c.what;
        auto* font = static_cast<FontFreeType*>(b->getFont());
        if (c.b.outlineSize > 0) {
            EXPECT_FALSE(font->isDistanceFieldEnabled()) << c.what;
        }
        EXPECT_TRUE(FontAtlasPool::releaseAtlas(a));
        EXPECT_TRUE(FontAtlasPool::releaseAtlas(b));
    }
}

TEST_F(AtlasTest, TheFileNameIsLookedUpFirst) {
    ValueMap lookup;
    lookup["display.ttf"] = Value(std::string(kRusso));
    FileUtils::getInstance()->setFilenameLookup(lookup);
    FontAtlas* byAlias = FontAtlasPool::getTrueTypeAtlas(configOf("display.ttf", 30));
    FontAtlas* byName = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias, byName);
    EXPECT_EQ(static_cast<FontFreeType*>(byAlias->getFont())->getFontName(), kRusso);
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(byAlias));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(byName));
    FileUtils::getInstance()->setFilenameLookup(ValueMap());
}

TEST_F(AtlasTest, LongPathsThatShareTheirBeginningDoNotShareAnAtlas) {
    // Over 254 characters in common before the names differ.
    std::string dir = test::makeTempDir("long-font-paths");
    for (int i = 0; i < 3; ++i) dir += "/" + std::string(100, char('a' + i));
    fs::create_directories(dir);
    ASSERT_GT(dir.size(), 300u);
    fs::copy_file(test::fonts::resPath(kRusso), dir + "/font-1.ttf");
    fs::copy_file(test::fonts::resPath(kNoto), dir + "/font-2.otf");

    FontAtlas* latin = FontAtlasPool::getTrueTypeAtlas(configOf(dir + "/font-1.ttf", 30));
    FontAtlas* cjk = FontAtlasPool::getTrueTypeAtlas(configOf(dir + "/font-2.otf", 30));
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(cjk, nullptr);
    EXPECT_NE(latin, cjk);
    ASSERT_TRUE(cjk->prepareLetterDefinitions(U"\u754C"));
    LetterDefinition d;
    EXPECT_TRUE(cjk->getLetterDefinition(U'\u754C', d)) << "the second path got its own font";
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(latin));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(cjk));
}

TEST_F(AtlasTest, FontsThatCannotLoadGiveNoAtlasAndNoMessage) {
    const std::string dir = test::makeTempDir("unloadable-fonts");
    test::writeFile(dir + "/noise.ttf", std::string(2048, '\x17'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(FontAtlasPool::getTrueTypeAtlas(configOf(dir + "/noise.ttf", 30)), nullptr);
    EXPECT_EQ(FontAtlasPool::getTrueTypeAtlas(configOf(dir + "/noise.ttf", 30, 2)), nullptr);
    EXPECT_EQ(FontAtlasPool::getTrueTypeAtlas(configOf("fonts/Missing.ttf", 30)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(AtlasTest, ReleaseRefusesAtlasesThePoolDoesNotHold) {
    EXPECT_FALSE(FontAtlasPool::releaseAtlas(nullptr));
    FontFreeType* font = FontFreeType::create(kRusso, 30, GlyphSet::ON_DEMAND, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    auto own = RefPtr<FontAtlas>::adopt(font->createFontAtlas());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(font->createFontAtlas(), own) << "one atlas per font";
    EXPECT_FALSE(FontAtlasPool::releaseAtlas(own));
    EXPECT_EQ(own->getReferenceCount(), 1u) << "not released";
}

TEST_F(AtlasTest, PurgeAllTellsEveryLabelAndEmptiesTheRegistry) {
    std::vector<std::string> log;
    // Every purge event as it goes by, after the labels have answered it; the atlas only as a
    // number, since it may be gone by then.
    std::vector<std::pair<std::string, const void*>> events;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    auto* purgeSeen = EventListenerCustom::create(
        FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* e) { events.emplace_back("purge", e->getUserData()); });
    auto* resetSeen = EventListenerCustom::create(
        FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom* e) { events.emplace_back("reset", e->getUserData()); });
    dispatcher->addListenerWithPriority(purgeSeen, 10);
    dispatcher->addListenerWithPriority(resetSeen, 10);

    {
        LabelStandIn score("score", configOf(kRusso, 30), &log);
        LabelStandIn clock("clock", configOf(kRusso, 30), &log);
        LabelStandIn chinese("chinese", configOf(kNoto, 30), &log);
        LabelStandIn glow("glow", configOf(kRusso, 30, 0, true), &log);
        ASSERT_EQ(score.atlas(), clock.atlas());
        FontAtlas* before[] = {score.atlas(), chinese.atlas(), glow.atlas()};
        for (FontAtlas* atlas : before) ASSERT_TRUE(atlas->prepareLetterDefinitions(U"12:00"));
        FontAtlasPool::purgeAll();

        ASSERT_EQ(events.size(), 6u);
        for (std::size_t i = 0; i < events.size(); i += 2) {
            EXPECT_EQ(events[i].first, "purge");
            EXPECT_EQ(events[i + 1].first, "reset");
            EXPECT_EQ(events[i].second, events[i + 1].second) << "purge, then reset, of one atlas";
        }
        for (FontAtlas* atlas : before) {
            const int told =
                int(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.second == atlas; }));
            EXPECT_EQ(told, 2);
        }
        EXPECT_EQ(log.size(), 8u) << "every label heard both events of its atlas";

        // The labels were given fresh, working atlases; the two that shared one share again.
        EXPECT_EQ(score.atlas(), clock.atlas());
        for (FontAtlas* atlas : {score.atlas(), chinese.atlas(), glow.atlas()}) {
            ASSERT_NE(atlas, nullptr);
            ASSERT_NE(atlas->getTexture(0), nullptr);
            EXPECT_TRUE(atlas->prepareLetterDefinitions(U"12:00"));
        }
        // The registry is empty: the atlases made during the purge were not kept in it.
        FontAtlas* later = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
        EXPECT_NE(later, score.atlas());
        EXPECT_TRUE(FontAtlasPool::releaseAtlas(later));
        EXPECT_FALSE(score.giveBack());
        EXPECT_FALSE(clock.giveBack());
        EXPECT_FALSE(chinese.giveBack());
        EXPECT_FALSE(glow.giveBack());
    }
    dispatcher->removeEventListener(purgeSeen);
    dispatcher->removeEventListener(resetSeen);
}

TEST_F(AtlasTest, DirectorResetPurgesEveryAtlasWhileLabelsStillListen) {
    std::vector<std::string> log;
    LabelStandIn score("score", configOf(kRusso, 30), &log);
    LabelStandIn chinese("chinese", configOf(kNoto, 30), &log);
    LabelStandIn outlined("outlined", configOf(kRusso, 30, 2), &log);
    for (LabelStandIn* label : {&score, &chinese, &outlined}) {
        ASSERT_NE(label->atlas(), nullptr);
        ASSERT_TRUE(label->atlas()->prepareLetterDefinitions(U"GO"));
    }

    Director* director = Director::getInstance();
    director->end();
    director->mainLoop();  // the purge: the director is gone after it

    // The pool was purged before the listeners went: every label gave its atlas back and fetched
    // a fresh one, whose font was loaded after the library had been closed, so it renders.
    ASSERT_EQ(log.size(), 6u);
    for (const char* name : {"score", "chinese", "outlined"}) {
        const auto purge = std::find(log.begin(), log.end(), std::string(name) + " purge");
        const auto reset = std::find(log.begin(), log.end(), std::string(name) + " reset");
        EXPECT_TRUE(purge != log.end() && reset != log.end() && purge < reset) << name;
    }
    for (LabelStandIn* label : {&score, &chinese, &outlined}) {
        FontAtlas* atlas = label->atlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_NE(atlas->getTexture(0), nullptr);
        EXPECT_GT(static_cast<FontFreeType*>(atlas->getFont())->getAscender(), 0);
        EXPECT_TRUE(atlas->prepareLetterDefinitions(U"GO"));
        LetterDefinition g;
        EXPECT_TRUE(atlas->getLetterDefinition(U'G', g));
    }

    // A new director starts from an empty pool: the atlases fetched during the purge are not in it.
    Director::getInstance()->setGLView(_view);
    useResFolder();
    FontAtlas* fresh = FontAtlasPool::getTrueTypeAtlas(configOf(kRusso, 30));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, score.atlas());
    ASSERT_TRUE(fresh->prepareLetterDefinitions(U"GO"));
    LetterDefinition g;
    EXPECT_TRUE(fresh->getLetterDefinition(U'G', g));

    score.stopListening();
    chinese.stopListening();
    outlined.stopListening();
    EXPECT_FALSE(score.giveBack());
    EXPECT_FALSE(chinese.giveBack());
    EXPECT_FALSE(outlined.giveBack());
    EXPECT_TRUE(fresh->prepareLetterDefinitions(U"X"));
    EXPECT_TRUE(FontAtlasPool::releaseAtlas(fresh));
}

}  // namespace
}  // namespace dk
