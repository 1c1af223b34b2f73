/*
 * Runs a flock of birds across the screen. initFlock makes the birds, each tinted black or white
 * and flapping through the frame set at its own slightly different speed. runAnim picks one curve
 * type for the whole flight, and each bird gets its own jittered copy of that curve, so the flock
 * spreads out along one shape. A bird sound plays partway through each flight, and runAnim starts
 * the next flight after every bird has landed.
 */
#include "game/presentation/fields/XJFlocking.h"

#include <cstdlib>
#include <new>

#include "engine/core/base/Log.h"
#include "engine/scene/actions/BezierActions.h"
#include "engine/scene/actions/CallFunc.h"
#include "engine/scene/actions/DelayTime.h"
#include "engine/scene/actions/Hide.h"
#include "engine/scene/actions/RepeatForever.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Animate.h"
#include "engine/scene/sprites/Animation.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/VisibleRect.h"
#include "game/match/support/XJUtilities.h"

XJFlocking* XJFlocking::create() {
    auto* flock = new (std::nothrow) XJFlocking();
    if (!flock) return nullptr;
    if (!flock->init()) {
        delete flock;
        return nullptr;
    }
    flock->autorelease();
    return flock;
}

bool XJFlocking::initFlock(const char* frameFormat, int frameCount, int count) {
    // An empty frame list means no frame of the format is loaded, and no bird is made.
    const dk::Vector<dk::SpriteFrame*> frames = XJUtilities::framesWithFormat(frameFormat, frameCount);
    if (frames.empty()) {
        dk::log("XJFlocking: no frame of \"%s\" is loaded", frameFormat);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Each bird starts on the first frame; a bird that fails to create is skipped.
        dk::Sprite* bird = dk::Sprite::createWithSpriteFrame(frames.at(0));
        if (!bird) continue;
        const bool white = static_cast<double>(std::rand()) / 2147483648.0 >= 0.5;
        bird->setColor(white ? dk::Color3B(255, 255, 255) : dk::Color3B(0, 0, 0));
        addChild(bird, 0);
        // A frame delay of 0.036 to 0.044 seconds per bird keeps the birds flapping out of step.
        const float delay = XJUtilities::randomFloat(0.9f, 1.1f) * 0.04f;
        if (dk::Animation* animation = dk::Animation::createWithSpriteFrames(frames, delay, 1)) {
            bird->runAction(dk::RepeatForever::create(dk::Animate::create(animation)));
        }
        birds_.push_back(bird);
    }
    return true;
}

XJFlocking::FlightPath XJFlocking::makeFlightPath(int type) const {
    float offsets[8];
    // Eight offsets, one pair for each of the four points, each up to 70 points either way.
    for (float& offset : offsets) offset = XJUtilities::randomFloat(-70.0f, 70.0f);

    // Paths run from 140 points left of the screen to 140 right of it; y is a reference height 140
    // above the top, and yb lies 70 below the bottom.
    const float x0 = VisibleRect::getLeft().x - 140.0f;
    const float x1 = VisibleRect::getRight().x + 140.0f;
    const float y = VisibleRect::getTop().y + 140.0f;
    const float s = x1 - x0;
    const float yb = VisibleRect::getBottom().y - 70.0f;

    dk::Vec2 start, end, cp1, cp2;
    // Types 1 to 3 are fixed shapes; any other value, 0 from runAnim included, takes the default
    // path, which rises from 40% of y to y.
    switch (type) {
        case 1:
            start = {x0, 0.3f * y}, end = {x1, 0.3f * y}, cp1 = {x0 + 0.3f * s, 0.8f * y},
            cp2 = {x1 - 0.3f * s, 0.8f * y};
            break;
        case 2:
            start = {x0, y}, end = {x1, 0.5f * y}, cp1 = {x0 + 0.2f * s, 0.5f * y}, cp2 = {x1 - 0.1f * s, 0.5f * y};
            break;
        case 3:
            start = {x0, 0.8f * y}, end = {x1, 0.8f * y}, cp1 = {x0 + 0.25f * s, y}, cp2 = {x1 - 0.25f * s, yb};
            break;
        default:
            start = {x0, 0.4f * y}, end = {x1, y}, cp1 = {x0 + 0.3f * s, y}, cp2 = {x1 - 0.3f * s, 0.4f * y};
            break;
    }
    auto place = [&](dk::Vec2 p, int i) {
        // Each point is moved into layer coordinates and then gets its own pair of offsets.
        return XJUtilities::subtractVisibleOrigin(p) + dk::Vec2(offsets[i], offsets[i + 1]);
    };
    return FlightPath{
        {"startPos", place(start, 0)}, {"endPos", place(end, 2)}, {"cp1", place(cp1, 4)}, {"cp2", place(cp2, 6)}};
}

void XJFlocking::runAnim() {
    const int type = static_cast<int>(XJUtilities::randomInt(0, 3));
    const int delay = static_cast<int>(XJUtilities::randomInt(3, 10));
    int longest = 0;
    for (dk::Sprite* bird : birds_) {
        FlightPath path = makeFlightPath(type);
        // The bird jumps to its start at once; setVisible is needed because the Hide at the end of
        // the last flight left it hidden.
        bird->setPosition(path["startPos"]);
        bird->setVisible(true);
        const float duration = XJUtilities::randomFloat(5.0f, 6.0f);
        // longest keeps the latest finish, truncated to whole seconds: delay 5 and a duration of
        // 5.9 give 10.
        if (duration + static_cast<float>(delay) > static_cast<float>(longest)) {
            longest = static_cast<int>(duration + static_cast<float>(delay));
        }
        const dk::BezierConfig curve{path["endPos"], path["cp1"], path["cp2"]};
        // All birds share one delay, so they take off together.
        bird->runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(delay)),
                                             dk::BezierTo::create(duration, curve), dk::Hide::create(), nullptr));
    }
    lastType_ = type;
    lastDelay_ = delay;
    lastLongest_ = longest;

    // The sound plays at 70% of the longest flight, 7 seconds into a 10-second one; with no sound
    // manager set, the shared instance plays it.
    runAction(dk::Sequence::create(dk::DelayTime::create(0.7f * static_cast<float>(longest)),
                                   dk::CallFunc::create([this] {
                                       XJSoundManager* sounds = sounds_ ? sounds_ : XJSoundManager::getInstance();
                                       sounds->playEffect("birds", false, XJUtilities::randomFloat(0.1f, 0.5f), 1.0f);
                                   }),
                                   nullptr));
    // Every bird has arrived by `longest`; the next flight starts after that.
    const int next = static_cast<int>(XJUtilities::randomInt(static_cast<std::uint64_t>(longest + 1), 25));
    // The next flight starts longest + 1 to 25 seconds after this call, so a flight with longest
    // 10 is followed 11 to 25 seconds later.
    runAction(dk::Sequence::create(dk::DelayTime::create(static_cast<float>(next)),
                                   dk::CallFunc::create([this] { runAnim(); }), nullptr));
}
