#pragma once
// Shared helpers for the widget tests: a minimal layout container (a widget that arranges its
// children with a chosen manager and may clip), a widget that records its hooks, and a listener
// that counts focus events.
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/events/Event.h"
#include "engine/core/events/EventFocus.h"
#include "engine/core/events/EventListener.h"
#include "engine/widgets/LayoutManager.h"
#include "engine/widgets/LayoutProtocol.h"
#include "engine/widgets/LinearHorizontalLayoutManager.h"
#include "engine/widgets/LinearVerticalLayoutManager.h"
#include "engine/widgets/RelativeLayoutManager.h"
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

// The smallest layout container: a widget whose children one manager arranges, which may clip.
class TestLayout : public ui::Widget, public ui::LayoutProtocol {
public:
    enum class Arrangement { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };

    static TestLayout* create(Arrangement arrangement = Arrangement::ABSOLUTE) {
        TestLayout* layout = makeWidget<TestLayout>();
        if (layout) layout->arrangement = arrangement;
        return layout;
    }

    ui::LayoutManager* createLayoutManager() override {
        switch (arrangement) {
            case Arrangement::VERTICAL:
                return ui::LinearVerticalLayoutManager::create();
            case Arrangement::HORIZONTAL:
                return ui::LinearHorizontalLayoutManager::create();
            case Arrangement::RELATIVE:
                return ui::RelativeLayoutManager::create();
            default:
                return nullptr;
        }
    }
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    void doLayout() override {
        if (ui::LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    }
    bool isClippingEnabled() const override { return clipping; }
    Widget* createCloneInstance() override { return create(arrangement); }

    Arrangement arrangement = Arrangement::ABSOLUTE;
    bool clipping = false;
};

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
