#pragma once
// Finds a window another process shows on the test's X display, as the server holds it: viewable,
// by its title, with its place on the screen and its shape.
#include <string>
#include <vector>

namespace dk::test {

struct XWindowPlace {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;  // root coordinates
    // The window's bounding shape, rectangles in window coordinates (the whole window when unshaped).
    struct Box {
        int x, y, width, height;
    };
    std::vector<Box> shape;
};

// The first viewable window titled `title` on $DISPLAY; false when there is none.
bool findViewableWindow(const std::string& title, XWindowPlace& place);

}  // namespace dk::test
