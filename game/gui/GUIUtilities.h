#pragma once
// Scene changes of the game. Least stand-in until the menus and their fade transition land: the
// new scene replaces the running one without a transition.
namespace dk {
class Scene;
}

class GUIUtilities {
public:
    // Puts `scene` on screen in place of the running scene; the scene already running changes
    // nothing. The director takes the scene over at its next frame.
    static void transitionScene(dk::Scene* scene, bool releaseOld);
};
