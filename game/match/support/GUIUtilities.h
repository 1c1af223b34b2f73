#pragma once
// The helpers every screen of the game uses: font-size presets and colours, fitting sprites into
// boxes, round avatars, grey-scale switching, a touch-to-click helper and the one scene change of
// the game, a fade through black. Main thread only.
#include <functional>
#include <string>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"

namespace dk {
class GLProgram;
class Node;
class Scene;
class Sprite;
class SpriteFrame;
class Touch;
}

class GUIUtilities {
public:
    // Font sizes in points. The base presets are fixed multiples of 15 (rounded half away from
    // zero); the screen presets follow the visible height once initFontSizes has run.
    static float FONT_SIZE_BASE;
    static float FONT_SIZE_085;
    static float FONT_SIZE_115;
    static float FONT_SIZE_125;
    static float FONT_SIZE_150;
    static float FONT_SIZE_165;
    static float FONT_SIZE_170;
    static float FONT_SIZE_180;
    static float FONT_SIZE_200;
    static float FONT_SIZE_250;
    static float FONT_SIZE_300;
    // 0.04 x the visible height, unrounded.
    static float FONT_SIZE_SCREEN;
    static float FONT_SIZE_SCREEN_085;
    static float FONT_SIZE_SCREEN_150;

    static const dk::Color3B COLOR_WHITE;
    static const dk::Color3B COLOR_GREY_100;
    static const dk::Color3B COLOR_CYAN;
    static const dk::Color3B COLOR_CREAM;
    static const dk::Color3B COLOR_GREY_56;
    static const dk::Color3B COLOR_GREY_141;
    static const dk::Color4F COLOR4F_SHADE;
    static const dk::Color4F COLOR4F_WHITE;

    // The tag of the black covers a scene change puts over both scenes.
    static constexpr int kTransitionCoverTag = static_cast<int>(0xFADEFAEEu);
    // Each half of a scene change: fade to black, then from black.
    static constexpr float kTransitionHalf = 0.15f;

    // Fills the presets from the director's visible size. Once at start-up, after the GL view and
    // the design resolution exist.
    static void initFontSizes();
    // Half away from zero, as the presets round.
    static float roundPreset(double value);

    // The screen's dots per inch over 160.
    static float getDensityScale();

    // A new sprite showing the centre part of the frame with the target's aspect ratio, scaled to
    // the target size, anchored at its middle at the centre of a target-sized box. A frame stored
    // turned in its sheet is cropped in its stored orientation and turned back by -90 degrees.
    // Null for a null frame or an empty target.
    static dk::Sprite* createCroppedSprite(const dk::Size& target, dk::SpriteFrame* frame);
    // The same for a frame of the sprite-frame cache; null when the cache has no such frame.
    static dk::Sprite* createCroppedSprite(const dk::Size& target, const std::string& frameName);
    // Scales the sprite by the larger of the height and width ratios, so it covers the parent's
    // content size (cropped on the other axis), anchors its middle at the parent's centre and adds it.
    // A sprite without a size is added unscaled.
    static void addCoverSprite(dk::Sprite* sprite, dk::Node* parent);
    // A new sprite of the same frame (or texture rectangle) with the same scale and rotation; null
    // for null.
    static dk::Sprite* copySprite(dk::Sprite* sprite);
    // Dresses the holder as a round avatar: scaled by factor, the picture clipped to a circle of
    // 0.96 x its size and the ring "player_avatar_ring.png" on top. Returns the holder.
    static dk::Node* addRoundAvatar(dk::Sprite* avatar, dk::Node* holder, float factor);

    // The program on the node when it is a sprite, then on every sprite below it.
    static void applyGLProgram(dk::Node* node, dk::GLProgram* program);
    // On: the registered "greyScale" program (nothing changes without one); off: the engine's
    // plain textured program.
    static void setGreyScale(dk::Node* node, bool on);
    static void setCascadeOpacityRecursive(dk::Node* node);

    // The point (node space) inside the content rectangle grown by half the margin on each side,
    // edges included.
    static bool hitTest(const dk::Node* node, const dk::Vec2& point, const dk::Size& margin);
    static bool isTouchInsideWithMargin(const dk::Node* node, const dk::Touch* touch, const dk::Size& margin);
    static bool isTouchInside(const dk::Node* node, const dk::Touch* touch);
    // True when the node and all its ancestors are visible and it has a parent: only then may it
    // take a touch.
    static bool canTakeTouch(const dk::Node* node);
    // A swallowing touch listener for the node: a touch that begins and ends inside (with the
    // margin), wherever it went between, runs the callback once.
    static void addClickCallback(dk::Node* node, std::function<void()> callback, const dk::Size& margin);

    // Puts the scene on screen through black: 0.15 s fading the running scene to black, the switch,
    // 0.15 s fading the new scene in. The scene is retained once for being shown this way; with
    // releaseOld the scene left loses the reference it got when it was shown so, 0.3 s after the
    // call. The running scene itself changes nothing. Without a running scene the scene is put on
    // screen at once.
    static void transitionScene(dk::Scene* scene, bool releaseOld);
};
