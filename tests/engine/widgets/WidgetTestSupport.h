#pragma once
// Shared helpers for the widget tests: a widget that records its hooks, a layout that counts its
// layout passes and shows its stencil, and a listener that counts focus events.
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/events/Event.h"
#include "engine/core/events/EventFocus.h"
#include "engine/core/events/EventListener.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Widget.h"

namespace dk::test {

// Creates a widget of a test subclass the way create() does: init, then autoreleased.
template <class T, class... Args>
T* makeWidget(Args&&... args) {
    T* widget = new T(std::forward<Args>(args)...);
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

// Records the size and press-state hooks as they run.
class HookWidget : public ui::Widget {
public:
    static HookWidget* create() { return makeWidget<HookWidget>(); }

    // A release inside the widget, as the end of a touch produces it.
    void releaseInside() { releaseUpEvent(); }

    std::vector<std::string> hooks;
    int sizeChanges = 0;

protected:
    void onSizeChanged() override {
        ++sizeChanges;
        Widget::onSizeChanged();
    }
    void onPressStateChangedToNormal() override { hooks.push_back("normal"); }
    void onPressStateChangedToPressed() override { hooks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { hooks.push_back("disabled"); }
    Widget* createCloneInstance() override { return create(); }
};

// A layout that counts its layout passes (one manager is made per pass) and lets a test see its
// stencil and the size a focus search measures it by.
class ProbeLayout : public ui::Layout {
public:
    static ProbeLayout* create() { return makeWidget<ProbeLayout>(); }
    ui::LayoutManager* createLayoutManager() override {
        ++passes;
        return Layout::createLayoutManager();
    }
    DrawNode* stencil() const { return _clippingStencil; }
    Size accumulatedSize() const { return getLayoutAccumulatedSize(); }
    int passes = 0;
};

// Hears every focus event the director's dispatcher sends.
class FocusListener : public EventListener {
public:
    static FocusListener* create(std::function<void(EventFocus*)> onFocus) {
        auto* listener = new (std::nothrow) FocusListener();
        listener->init(Type::CUSTOM, LISTENER_ID_FOCUS,
                       [onFocus = std::move(onFocus)](Event* e) { onFocus(static_cast<EventFocus*>(e)); });
        listener->autorelease();
        return listener;
    }
    EventListener* clone() override { return nullptr; }

private:
    FocusListener() = default;
};

}  // namespace dk::test
