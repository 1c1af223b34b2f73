/*
 * Walks the X server's window tree depth-first from the root for the first viewable window whose
 * name equals the title, and fills in its id, root position, size and bounding-shape rectangles.
 * findViewableWindow opens its own connection and installs an error handler that swallows errors
 * for the whole walk; search recurses into each child that did not match.
 */
#include "tests/support/XWindowFinder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace dk::test {

namespace {

bool search(Display* display, Window under, const std::string& title, XWindowPlace& place) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A failed query, as for a window gone since its parent was listed, ends this branch with no
    // match.
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XFetchName(display, children[i], &name) != 0 && name != nullptr && title == name) {
            Window child = 0;
            // Translating the child's origin to the root gives a screen position even for windows
            // nested several levels down.
            XTranslateCoordinates(display, children[i], root, 0, 0, &place.x, &place.y, &child);
            place.id = children[i];
            place.width = attributes.width;
            place.height = attributes.height;
            int boxes = 0, ordering = 0;
            XRectangle* shape = XShapeGetRectangles(display, children[i], ShapeBounding, &boxes, &ordering);
            place.shape.clear();
            for (int b = 0; b < boxes; ++b)
                place.shape.push_back({shape[b].x, shape[b].y, shape[b].width, shape[b].height});
            if (shape != nullptr) XFree(shape);
            found = true;
        }
        if (name != nullptr) XFree(name);
        if (!found) found = search(display, children[i], title, place);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Windows come and go while the tree is walked (WebKit's among them): a request about one already
// gone fails, which Xlib's default handler would answer by ending the process.
int ignoreGoneWindows(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool findViewableWindow(const std::string& title, XWindowPlace& place) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreGoneWindows);
    const bool found = search(display, DefaultRootWindow(display), title, place);
    // Syncing before the old handler is restored makes errors raised by the walk's requests reach
    // ignoreGoneWindows.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return found;
}

}  // namespace dk::test
