#pragma once
// What a match handler asks of the menu a left match returns to: the screen to show again, and closing
// the submenu the match was chosen from. The main menu implements it.
namespace dk {
class Scene;
}

class XJMatchMenu {
public:
    virtual dk::Scene* getMenuScreen() = 0;
    virtual void closeMatchSubmenu() = 0;

protected:
    ~XJMatchMenu() = default;
};
