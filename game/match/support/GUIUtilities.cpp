/*
 * Holds the presentation helpers the game's screens share: preset font sizes and colours, sprite
 * cropping and fitting, round avatars, shader switching over node trees, touch hit tests and the
 * fade-through-black scene change. The sprite and touch helpers keep no state and work only on the
 * nodes they are given. The scene change is the one stateful part. transitionScene builds a shared
 * Transition record, puts black covers on both scenes and starts two timers: one runs switchScene
 * at the midpoint, the other releases the scene left. File-level counters and the last switch
 * target keep overlapping changes apart.
 */
#include "game/match/support/GUIUtilities.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/events/EventListenerTouchOneByOne.h"
#include "engine/core/events/Touch.h"
#include "engine/platform/Device.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/FadeActions.h"
#include "engine/scene/actions/RemoveSelf.h"
#include "engine/scene/actions/Sequence.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrame.h"
#include "engine/scene/sprites/SpriteFrameCache.h"
#include "game/match/support/XJUtilities.h"

float GUIUtilities::FONT_SIZE_BASE = 15.0f;
float GUIUtilities::FONT_SIZE_085 = GUIUtilities::roundPreset(0.85 * 15);
float GUIUtilities::FONT_SIZE_115 = GUIUtilities::roundPreset(1.15 * 15);
float GUIUtilities::FONT_SIZE_125 = GUIUtilities::roundPreset(1.25 * 15);
float GUIUtilities::FONT_SIZE_150 = GUIUtilities::roundPreset(1.5 * 15);
float GUIUtilities::FONT_SIZE_165 = GUIUtilities::roundPreset(1.65 * 15);
float GUIUtilities::FONT_SIZE_170 = GUIUtilities::roundPreset(1.7 * 15);
float GUIUtilities::FONT_SIZE_180 = GUIUtilities::roundPreset(1.8 * 15);
float GUIUtilities::FONT_SIZE_200 = GUIUtilities::roundPreset(2.0f * 15.0f);
float GUIUtilities::FONT_SIZE_250 = GUIUtilities::roundPreset(2.5 * 15);
float GUIUtilities::FONT_SIZE_300 = GUIUtilities::roundPreset(3.0f * 15.0f);
// These stay 0 until initFontSizes runs, so text sized from them before then has size 0.
float GUIUtilities::FONT_SIZE_SCREEN = 0.0f;
float GUIUtilities::FONT_SIZE_SCREEN_085 = 0.0f;
float GUIUtilities::FONT_SIZE_SCREEN_150 = 0.0f;

const dk::Color3B GUIUtilities::COLOR_WHITE(255, 255, 255);
const dk::Color3B GUIUtilities::COLOR_GREY_100(100, 100, 100);
const dk::Color3B GUIUtilities::COLOR_CYAN(50, 213, 233);
const dk::Color3B GUIUtilities::COLOR_CREAM(253, 231, 164);
const dk::Color3B GUIUtilities::COLOR_GREY_56(56, 56, 56);
const dk::Color3B GUIUtilities::COLOR_GREY_141(141, 141, 141);
const dk::Color4F GUIUtilities::COLOR4F_SHADE(0.6f, 0.6f, 0.6f, 0.6f);
const dk::Color4F GUIUtilities::COLOR4F_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// std::round sends halves away from zero, and the result is narrowed to float only after rounding.
float GUIUtilities::roundPreset(double value) { return static_cast<float>(std::round(value)); }

void GUIUtilities::initFontSizes() {
    // For a visible height of 750 this gives 30, and FONT_SIZE_SCREEN_150 becomes 45. The base
    // value itself is kept unrounded.
    const float screen = 0.04f * dk::Director::getInstance()->getVisibleSize().height;
    FONT_SIZE_SCREEN = screen;
    FONT_SIZE_SCREEN_085 = roundPreset(0.85 * screen);
    FONT_SIZE_SCREEN_150 = roundPreset(1.5 * screen);
}

// A screen of 160 dpi gives a scale of 1, and one of 320 dpi gives 2.
float GUIUtilities::getDensityScale() { return static_cast<float>(dk::Device::getDPI()) / 160.0f; }

dk::Sprite* GUIUtilities::createCroppedSprite(const dk::Size& target, dk::SpriteFrame* frame) {
    // An empty target would make the ratio below divide by zero, so an empty target gives null, as
    // does a null frame.
    if (!frame || target.width <= 0.0f || target.height <= 0.0f) return nullptr;
    dk::Rect rect = frame->getRect();
    dk::Size box = target;
    const bool rotated = frame->isRotated();
    // A turned frame is cropped as it lies in the sheet, and the sprite is turned back afterwards.
    if (rotated) {
        std::swap(rect.size.width, rect.size.height);
        std::swap(box.width, box.height);
    }
    // A frame with an empty rectangle is refused for the same reason.
    if (rect.size.width <= 0.0f || rect.size.height <= 0.0f) return nullptr;
    const float targetRatio = box.width / box.height;
    const float frameRatio = rect.size.width / rect.size.height;
    // One axis of the frame is kept whole and the other is trimmed equally on both sides. For a
    // 200x100 frame and a 100x100 target, targetRatio 1 is below frameRatio 2. The width therefore
    // becomes 100 and the origin moves right by 50, which keeps the middle square.
    if (targetRatio > frameRatio) {
        const float height = rect.size.width / targetRatio;
        rect.origin.y += (rect.size.height - height) / 2.0f;
        rect.size.height = height;
    } else if (targetRatio < frameRatio) {
        const float width = rect.size.height * targetRatio;
        rect.origin.x += (rect.size.width - width) / 2.0f;
        rect.size.width = width;
    }
    // The texture rectangle is always created unturned, because rect and box are already in the
    // sheet's orientation. Any turn is applied to the sprite instead.
    dk::Sprite* sprite = dk::Sprite::createWithTexture(frame->getTexture(), rect, false);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    if (!rotated) {
        // After the crop both ratios match, so the width ratio scales both axes. In the example
        // above the scale is 100 / 100 = 1 and the sprite sits at (50, 50).
        sprite->setScale(box.width / rect.size.width);
        sprite->setPosition(box.width / 2.0f, box.height / 2.0f);
    } else {
        // Here too either axis gives the same scale. The position swaps back to (target.width / 2,
        // target.height / 2), which is the target's centre once the sprite is turned by -90
        // degrees.
        sprite->setScale(box.height / rect.size.height);
        sprite->setRotation(-90.0f);
        sprite->setPosition(box.height / 2.0f, box.width / 2.0f);
    }
    return sprite;
}

dk::Sprite* GUIUtilities::createCroppedSprite(const dk::Size& target, const std::string& frameName) {
    dk::SpriteFrame* frame = dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame ? createCroppedSprite(target, frame) : nullptr;
}

void GUIUtilities::addCoverSprite(dk::Sprite* sprite, dk::Node* parent) {
    if (!sprite || !parent) return;
    const dk::Size& area = parent->getContentSize();
    const dk::Size& own = sprite->getContentSize();
    // The height ratio is tried first, and the width ratio replaces it when the scaled width would
    // leave a gap. For a 1500x750 parent and a 100x100 sprite, 7.5 gives a width of only 750. The
    // scale becomes 15, and the sprite's height of 1500 overflows the parent.
    if (own.width > 0.0f && own.height > 0.0f) {
        float scale = area.height / own.height;
        if (own.width * scale < area.width) scale = area.width / own.width;
        sprite->setScale(scale);
    }
    sprite->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    sprite->setPosition(area.width / 2.0f, area.height / 2.0f);
    parent->addChild(sprite);
}

dk::Sprite* GUIUtilities::copySprite(dk::Sprite* sprite) {
    if (!sprite) return nullptr;
    dk::SpriteFrame* frame = sprite->getSpriteFrame();
    // A sprite built from a bare texture has no frame, so its texture rectangle is used instead.
    // Only scale and rotation are copied; position, anchor and parent are not.
    dk::Sprite* copy = frame ? dk::Sprite::createWithSpriteFrame(frame)
                             : dk::Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect(), false);
    if (!copy) return nullptr;
    copy->setScaleX(sprite->getScaleX());
    copy->setScaleY(sprite->getScaleY());
    copy->setRotation(sprite->getRotation());
    return copy;
}

dk::Node* GUIUtilities::addRoundAvatar(dk::Sprite* avatar, dk::Node* holder, float factor) {
    if (!holder) return nullptr;
    // Both the scale and the content size take the factor, and the layout below uses the enlarged
    // content size. For a 100x100 holder and factor 0.5, the content becomes 50x50 with its centre
    // at (25, 25).
    holder->setScale(factor);
    holder->setContentSize(holder->getContentSize() * factor);
    const dk::Size size = holder->getContentSize();
    const dk::Vec2 centre(size.width / 2.0f, size.height / 2.0f);

    dk::ClippingNode* clip = dk::ClippingNode::create();
    // Without a clipping node the holder comes back scaled, with no picture and no ring.
    if (!clip) return holder;
    // In the example the clip is 48x48, centred in the holder.
    const dk::Size clipSize = size * 0.96f;
    const dk::Vec2 clipCentre(clipSize.width / 2.0f, clipSize.height / 2.0f);
    clip->setContentSize(clipSize);
    clip->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    clip->setPosition(centre);
    holder->addChild(clip);

    if (dk::DrawNode* stencil = dk::DrawNode::create(2.0f)) {
        stencil->setContentSize(clipSize);
        // The circle is drawn around the stencil's own origin with half the clip width as radius
        // (24 in the example). The stencil is then moved to the clip's centre, so the circle fills
        // the clip.
        stencil->drawSolidCircle(dk::Vec2(0.0f, 0.0f), clipSize.width / 2.0f, 0.0f, 500, 1.0f, 1.0f,
                                 dk::Color4F(1.0f, 1.0f, 1.0f, 1.0f));
        stencil->setPosition(clipCentre);
        clip->setStencil(stencil);
    }
    if (avatar) {
        const float avatarHeight = avatar->getContentSize().height;
        // The picture is scaled to the full holder height (50 in the example), which is more than
        // the 48-unit circle, so only its round middle shows. A picture with zero height keeps its
        // scale.
        if (avatarHeight > 0.0f) avatar->setScale(size.height / avatarHeight);
        avatar->setPosition(clipCentre);
        clip->addChild(avatar);
    }
    if (dk::Sprite* ring = dk::Sprite::createWithSpriteFrameName("player_avatar_ring.png")) {
        const float ringHeight = ring->getContentSize().height;
        if (ringHeight > 0.0f) ring->setScale(size.height / ringHeight);
        ring->setPosition(centre);
        // Z order 1 puts the ring above the clipping node, which was added at the default order.
        holder->addChild(ring, 1);
    }
    return holder;
}

void GUIUtilities::applyGLProgram(dk::Node* node, dk::GLProgram* program) {
    if (!node) return;
    if (auto* sprite = dynamic_cast<dk::Sprite*>(node)) sprite->setGLProgram(program);
    // The walk reaches every descendant, so sprites under non-sprite nodes change too. Non-sprite
    // nodes keep their own program.
    for (dk::Node* child : node->getChildren()) applyGLProgram(child, program);
}

void GUIUtilities::setGreyScale(dk::Node* node, bool on) {
    if (on) {
        XJUtilities::setGLProgramRecursive(node, "greyScale");
        return;
    }
    dk::GLProgram* plain =
        dk::GLProgramCache::getInstance()->getGLProgram(dk::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    // When the cache has no plain program, the tree keeps its current program, including
    // grey-scale.
    if (plain) applyGLProgram(node, plain);
}

void GUIUtilities::setCascadeOpacityRecursive(dk::Node* node) {
    if (!node) return;
    // Each node in the tree gets the flag, so an opacity change at the top reaches every
    // descendant.
    node->setOpacityCascading(true);
    for (dk::Node* child : node->getChildren()) setCascadeOpacityRecursive(child);
}

bool GUIUtilities::hitTest(const dk::Node* node, const dk::Vec2& point, const dk::Size& margin) {
    if (!node) return false;
    const dk::Size& size = node->getContentSize();
    // The margin is split between opposite sides. A 100x40 node with a 20x10 margin accepts x from
    // -10 to 110 and y from -5 to 45.
    const float mx = margin.width / 2.0f;
    const float my = margin.height / 2.0f;
    return point.x >= -mx && point.y >= -my && point.x <= size.width + mx && point.y <= size.height + my;
}

bool GUIUtilities::isTouchInsideWithMargin(const dk::Node* node, const dk::Touch* touch, const dk::Size& margin) {
    if (!node || !touch) return false;
    return hitTest(node, node->convertTouchToNodeSpace(touch), margin);
}

bool GUIUtilities::isTouchInside(const dk::Node* node, const dk::Touch* touch) {
    return isTouchInsideWithMargin(node, touch, dk::Size(0.0f, 0.0f));
}

bool GUIUtilities::canTakeTouch(const dk::Node* node) {
    // A node without a parent is refused, which rules out a scene itself and any node removed from
    // the tree.
    if (!node || !node->getParent()) return false;
    for (const dk::Node* n = node; n; n = n->getParent()) {
        // One hidden ancestor is enough to refuse, so a node inside a hidden panel takes no touch.
        if (!n->isVisible()) return false;
    }
    return true;
}

void GUIUtilities::addClickCallback(dk::Node* node, std::function<void()> callback, const dk::Size& margin) {
    if (!node) return;
    auto* listener = dk::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch reaches onTouchEnded. A click must
    // therefore begin on a visible node inside the margin.
    listener->onTouchBegan = [node, margin](dk::Touch* touch, dk::Event*) {
        return canTakeTouch(node) && isTouchInsideWithMargin(node, touch, margin);
    };
    listener->onTouchEnded = [node, margin, callback = std::move(callback)](dk::Touch* touch, dk::Event*) {
        // Only the position is checked at the end, not visibility. The closure owns the moved
        // callback from here on.
        if (callback && isTouchInsideWithMargin(node, touch, margin)) callback();
    };
    node->getEventDispatcher()->addListenerForNode(listener, node);
}

namespace {

// One scene change in flight. The scene being left is decided at the switch, not at the call: a
// change asked for while another is still fading leaves the scene that is on screen by then. The
// switch runs on a timer of its own rather than at the end of the old scene's fade, so that the
// old scene's clean-up, when an earlier change replaces it first, cannot cancel it.
struct Transition {
    dk::Scene* scene = nullptr;  // carries the change's own reference
    // Only releaseLeftScene reads this.
    bool releaseOld = false;
    // The covers are held here as well as by their scenes, so switchScene can still stop and
    // detach the old one.
    dk::RefPtr<dk::LayerColor> oldCover;
    dk::RefPtr<dk::LayerColor> newCover;
    // This is set by the first switch that goes through. A later call, such as an already
    // scheduled retry, returns at once.
    bool switched = false;
    // This is set by the 0.3 s timer when it fires before the switch; the switch then does the
    // release itself.
    bool releaseDue = false;
    // This is the scene running when the switch replaced it, not when transitionScene was called.
    // It is null when no scene was left.
    dk::Scene* left = nullptr;
};

// Every change has timer keys of its own, so a second change within 0.3 s keeps both timers.
unsigned transitionCounter = 0;

// The scene the latest switch asked the director for, and in which frame. Only compared, never
// used: a second switch in the same frame waits for the next, when that scene is on screen and is
// the one it leaves.
const dk::Scene* lastTarget = nullptr;
std::uint32_t lastTargetFrame = 0;

dk::LayerColor* makeCover(dk::Scene* owner) {
    // The cover is opaque black and 1.5 times the visible size from the origin. It is added at z
    // order 100 with kTransitionCoverTag, so it draws above children of lower order.
    const dk::Size visible = dk::Director::getInstance()->getVisibleSize();
    dk::LayerColor* cover =
        dk::LayerColor::create(dk::Color4B(0, 0, 0, 255), visible.width * 1.5f, visible.height * 1.5f);
    if (!cover) return nullptr;
    cover->setPosition(0.0f, 0.0f);
    owner->addChild(cover, 100, GUIUtilities::kTransitionCoverTag);
    return cover;
}

void releaseLeftScene(Transition& t) {
    // Clearing left means a repeated call releases nothing.
    if (t.releaseOld && t.left) t.left->release();
    t.left = nullptr;
}

void switchScene(const std::shared_ptr<Transition>& t) {
    if (t->switched) return;
    dk::Director* director = dk::Director::getInstance();
    dk::Scene* leaving = director->getRunningScene();
    // Example: the switches to B and then C fall in the same frame. B's switch records B as
    // lastTarget. C's switch still sees A running, which differs from B in that frame, so it
    // waits. In the next frame it leaves B instead of A.
    if (lastTarget && lastTarget != leaving && lastTargetFrame == director->getTotalFrames()) {
        // A key of its own each time: the timer running this call still holds its key.
        const std::string again = "sceneTransitionSwitch" + std::to_string(++transitionCounter);
        XJUtilities::timeout(0.0f, again, [t] { switchScene(t); });
        return;
    }
    t->switched = true;

    // The old cover is stopped and detached at once, whether it is still fading or already black.
    // The new scene's cover has been opaque since makeCover and now fades out and removes itself.
    if (t->oldCover) {
        t->oldCover->stopAllActions();
        t->oldCover->removeFromParent(true);
        t->oldCover = nullptr;
    }
    if (t->newCover) {
        t->newCover->runAction(
            dk::Sequence::create(dk::FadeOut::create(GUIUtilities::kTransitionHalf), dk::RemoveSelf::create(true)));
    }
    if (t->scene == leaving) {
        // Already on screen (asked for twice): nothing is left, and the scene keeps one reference
        // for being shown.
        t->scene->release();
    } else {
        // The retain from transitionScene stays with the shown scene. It is the reference that a
        // later change with releaseOld gives back.
        director->replaceScene(t->scene);
        t->left = leaving;
    }
    // This is recorded on both paths, so the next switch in this frame compares against this
    // scene.
    lastTarget = t->scene;
    lastTargetFrame = director->getTotalFrames();
    // The release timer may have fired while the switch was deferred. In that case the release
    // happens here, right after left is set.
    if (t->releaseDue) releaseLeftScene(*t);
}

}  // namespace

void GUIUtilities::transitionScene(dk::Scene* scene, bool releaseOld) {
    dk::Director* director = dk::Director::getInstance();
    dk::Scene* running = director->getRunningScene();
    // A null scene, or the one already running, returns before the retain, so no reference is
    // taken for it.
    if (!scene || scene == running) return;
    scene->retain();

    if (!running) {
        // Nothing to fade from: the first scene goes on screen at once.
        director->replaceScene(scene);
        // This is recorded so that a transition's switch in this same frame waits until this scene
        // is running.
        lastTarget = scene;
        lastTargetFrame = director->getTotalFrames();
        return;
    }

    auto t = std::make_shared<Transition>();
    t->scene = scene;
    t->releaseOld = releaseOld;
    t->oldCover = dk::RefPtr<dk::LayerColor>(makeCover(running));
    t->newCover = dk::RefPtr<dk::LayerColor>(makeCover(scene));
    // The old cover starts transparent and turns black over the first half. The new scene's cover
    // is already black before that scene is shown.
    if (t->oldCover) {
        t->oldCover->setOpacity(0);
        t->oldCover->runAction(dk::FadeIn::create(kTransitionHalf));
    }

    // Both timers of this change share one number. The switch runs at 0.15 s and the release at
    // 0.3 s. Both closures hold the shared record, so it lives until both have run.
    const std::string id = std::to_string(++transitionCounter);
    XJUtilities::timeout(kTransitionHalf, "sceneTransitionSwitch" + id, [t] { switchScene(t); });
    XJUtilities::timeout(2.0f * kTransitionHalf, "sceneTransitionTO" + id, [t] {
        if (t->switched)
            releaseLeftScene(*t);
        else
            t->releaseDue = true;
    });
}
