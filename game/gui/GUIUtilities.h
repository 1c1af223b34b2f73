#pragma once
// Scene changes and cover-fitted pictures of the game. Least stand-in until the menus and their fade
// transition land: the new scene replaces the running one without a transition.
namespace dk {
class Node;
class Scene;
class Sprite;
}

class GUIUtilities {
public:
    // Puts `scene` on screen in place of the running scene; the scene already running changes
    // nothing. The director takes the scene over at its next frame.
    static void transitionScene(dk::Scene* scene, bool releaseOld);
    // Scales the sprite by the larger of the height and width ratios, so it covers the parent's
    // content size (cropped on the other axis), anchors its middle at the parent's centre and adds it.
    // A sprite without a size is added unscaled.
    static void addCoverSprite(dk::Sprite* sprite, dk::Node* parent);
};
