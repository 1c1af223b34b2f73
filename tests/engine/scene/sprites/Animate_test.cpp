/*
 * Checks how the Animate action turns normalized time into sprite frames, raises frame-display
 * events, keeps the blend function, restores the first frame, reverses, clones and handles targets
 * that are not sprites. The fixture's listener records the name and target of each displayed-frame
 * event into two vectors. The tests read those vectors after driving the action. Frames carry no
 * texture, and the x of each frame's rectangle is its index, so `shown` reads back which frame a
 * sprite displays. SetUp enables the dispatcher before adding the listener, and TearDown removes
 * the listener before disabling the dispatcher.
 */
#include "engine/scene/sprites/Animate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/EventCustom.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerCustom.h"
#include "engine/scene/sprites/Animation.h"
#include "engine/scene/sprites/AnimationFrame.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "tests/engine/scene/actions/ActionTestSupport.h"

namespace dk::test {
namespace {

// A sprite whose frame changes reset its blend function, as a texture change may.
class BlendResettingSprite : public Sprite {
public:
    // The blend function is reset after every frame change, so the blend test passes only if
    // Animate puts the sprite's earlier blend back after each frame it sets.
    void setSpriteFrame(SpriteFrame* frame) override {
        Sprite::setSpriteFrame(frame);
        setBlendFunc(BlendFunc::DISABLE);
    }
};

class AnimateTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        // Events reach the listener only while the dispatcher is enabled; TearDown turns it off
        // again.
        dispatcher()->setEnabled(true);
        // The lambda captures `this` and calls `at("name")`, so announcing frames must carry a
        // "name" entry, which `makeAnimation` gives only when `withInfo` is set.
        listener = dispatcher()->addCustomListener("DKAnimationFrameDisplayedNotification", [this](EventCustom* e) {
            auto* info = static_cast<AnimationFrame::DisplayedEventInfo*>(e->getUserData());
            announced.push_back(info->userInfo->at("name").asString());
            announcedTargets.push_back(info->target);
        });
    }
    void TearDown() override {
        // The listener is removed first because its lambda writes into this fixture's vectors,
        // which go away with the test.
        dispatcher()->removeEventListener(listener);
        dispatcher()->setEnabled(false);
        ActionTest::TearDown();
    }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A frame without texture whose rectangle (x, 0, 1, 1) tells which one a sprite shows.
    static SpriteFrame* frameAt(float x) {
        // The frame is unrotated, with zero offset and an original size of 1 x 1; only the
        // rectangle's x matters to `shown`.
        return SpriteFrame::createWithTexture(nullptr, Rect(x, 0, 1, 1), false, Vec2(), Size(1, 1));
    }
    // Frames of the given delay units; frame i has the rectangle (i, 0, 1, 1), and user info
    // {"name": "f<i>"} when asked.
    static Animation* makeAnimation(const std::vector<float>& units, std::uint32_t loops, bool withInfo) {
        Vector<AnimationFrame*> frames;
        for (std::size_t i = 0; i < units.size(); ++i) {
            ValueMap info;
            if (withInfo) info["name"] = Value("f" + std::to_string(i));
            frames.pushBack(AnimationFrame::create(frameAt(float(i)), units[i], info));
        }
        // Each unit lasts 0.1 s. For example, units {1, 2, 1} over 2 loops give 4 units x 0.1 x 2
        // = 0.8 s.
        return Animation::create(frames, 0.1f, loops);
    }
    // Index of the frame the sprite shows, from its rectangle; -1 for none.
    static int shown(const Sprite* sprite) {
        return sprite->getSpriteFrame() ? static_cast<int>(sprite->getSpriteFrame()->getRect().origin.x) : -1;
    }

    EventListenerCustom* listener = nullptr;
    std::vector<std::string> announced;
    std::vector<Node*> announcedTargets;
};

TEST_F(AnimateTest, SplitTimesFollowTheDelayUnitsAndLoopsRestartAtFrameZero) {
    Sprite* sprite = Sprite::create();
    Animate* animate = Animate::create(makeAnimation({1, 2, 1}, 2, false));
    ASSERT_NE(animate, nullptr);
    // 4 delay units x 0.1 s x 2 loops = 0.8 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    animate->startWithTarget(sprite);
    struct Step {
        float t;
        int frame;
    };
    // Within a pass frames start at 0, 0.25 and 0.75.
    const Step steps[] = {{0.0f, 0}, {0.12f, 0},  {0.13f, 1}, {0.37f, 1}, {0.38f, 2},
                          {0.6f, 0}, {0.625f, 1}, {0.9f, 2},  {1.0f, 2}};
    // Each pass takes half of t, so the splits fall at 0, 0.125 and 0.375, then at 0.5, 0.625 and
    // 0.875. Thus 0.12 still shows frame 0, 0.13 shows frame 1, 0.6 is 0.2 into the second pass
    // and shows frame 0, and 1.0 ends on frame 2.
    for (const Step& s : steps) {
        animate->update(s.t);
        EXPECT_EQ(shown(sprite), s.frame) << "t = " << s.t;
    }
    EXPECT_TRUE(announced.empty());  // no user info, no event
}

TEST_F(AnimateTest, FramesWithUserInfoAnnounceEachTimeTheyAreShown) {
    Sprite* sprite = Sprite::create();
    Animation* animation = makeAnimation({1, 1, 1}, 2, true);
    // With empty user info the middle frame is still shown but raises no event.
    animation->getFrames().at(1)->setUserInfo(ValueMap());  // the middle frame stays silent
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    // One pass is 0.5 of t, so 0.4 is 0.8 into the first pass, past both splits at 1/3 and 2/3.
    // Frames 1 and 2 are shown, and only frame 2 announces. 0.6 restarts at frame 0 ("f0"), and
    // 1.0 ends on frame 2 ("f2").
    animate->update(0.4f);  // jumps over two frames: both are shown, in order
    animate->update(0.6f);
    animate->update(1.0f);
    EXPECT_EQ(announced, (std::vector<std::string>{"f0", "f2", "f0", "f2"}));
    EXPECT_EQ(announcedTargets.front(), sprite);
}

TEST_F(AnimateTest, FrameChangesKeepTheBlendFunction) {
    auto* sprite = makeNode<BlendResettingSprite>();
    sprite->setBlendFunc(BlendFunc::ADDITIVE);
    Animate* animate = Animate::create(makeAnimation({1, 1}, 1, false));
    animate->startWithTarget(sprite);
    // With one loop of two frames, t = 1.0 lands on the last frame.
    animate->update(1.0f);
    EXPECT_EQ(shown(sprite), 1);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ADDITIVE);
}

TEST_F(AnimateTest, RestoresTheFirstFrameOnlyWhenStopped) {
    // The same set-up runs twice, once letting the 0.2 s action end and once stopping it early.
    for (bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "removed early");
        Node* parent = runningNode();
        Sprite* sprite = Sprite::create();
        parent->addChild(sprite);
        SpriteFrame* original = frameAt(9);
        sprite->setSpriteFrame(original);
        Animation* animation = makeAnimation({1, 1}, 1, false);
        animation->setRestoreOriginalFrame(true);
        Animate* animate = Animate::create(animation);
        sprite->runAction(animate);
        frame();
        // The action lasts 2 units x 0.1 s = 0.2 s, so 0.15 s in is past the split at 0.1 and
        // shows frame 1.
        frame(0.15f);
        EXPECT_EQ(shown(sprite), 1);
        if (finish) {
            // This runs past the 0.2 s end, where the restore flag puts the sprite's own frame
            // back (the very same object).
            frame(0.1f);
            EXPECT_EQ(sprite->getSpriteFrame(), original);
        } else {
            // Stopping before the end leaves the current frame in place, so there is no restore.
            sprite->stopAction(animate);
            EXPECT_EQ(shown(sprite), 1);
        }
        parent->onExit();
    }
}

TEST_F(AnimateTest, ReverseClonesTheFramesBackToFront) {
    Animation* animation = makeAnimation({1, 2, 3}, 2, false);
    animation->setRestoreOriginalFrame(true);
    Animate* reversed = Animate::create(animation)->reverse();
    ASSERT_NE(reversed, nullptr);
    Animation* back = reversed->getAnimation();
    ASSERT_EQ(back->getFrames().size(), 3u);
    // The reversed list begins with the last entry's 3 units.
    EXPECT_EQ(back->getFrames().at(0)->getDelayUnits(), 3.0f);
    EXPECT_TRUE(back->getFrames().at(2)->getSpriteFrame()->getRect().equals(Rect(0, 0, 1, 1)));
    // The rectangle matches but the object differs, so reversing clones the sprite frames.
    EXPECT_NE(back->getFrames().at(2)->getSpriteFrame(), animation->getFrames().at(0)->getSpriteFrame());
    EXPECT_EQ(back->getLoops(), 2u);
    EXPECT_EQ(back->getDelayPerUnit(), 0.1f);
    EXPECT_TRUE(back->getRestoreOriginalFrame());
    Animate* copy = reversed->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getAnimation(), back);
    // The clone has its own Animation object but shares the AnimationFrame entries.
    EXPECT_EQ(copy->getAnimation()->getFrames().at(0), back->getFrames().at(0));  // shared frames
}

TEST_F(AnimateTest, FramesAddedLaterAreIgnored) {
    Sprite* sprite = Sprite::create();
    Animation* animation = makeAnimation({1, 1}, 1, false);
    Animate* animate = Animate::create(animation);
    // The frame is added after `create`, yet t = 1.0 still ends on frame 1, so the action keeps
    // the frame list it had when it was created.
    animation->getFrames().pushBack(AnimationFrame::create(frameAt(7), 1, ValueMap()));
    animate->startWithTarget(sprite);
    animate->update(1.0f);
    EXPECT_EQ(shown(sprite), 1);
}

TEST_F(AnimateTest, NothingWithoutASpriteTarget) {
    Animate* animate = Animate::create(makeAnimation({1}, 1, true));
    // This is called before any start, with no target.
    animate->update(0.5f);  // never started
    Node* plain = Node::create();
    // A plain Node is not a sprite, so no frame is set and no event is raised, even though the
    // frame has user info.
    animate->startWithTarget(plain);
    animate->update(1.0f);
    animate->stop();
    EXPECT_TRUE(announced.empty());

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Animate::initWithAnimation: argument Animation must be non-nullptr\n");
}

}  // namespace
}  // namespace dk::test
