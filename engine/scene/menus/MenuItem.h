#pragma once
// One pressable entry of a menu: a node with selected and enabled flags and a callback that runs
// when the menu activates it.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace dk {

class MenuItem : public Node {
public:
    // Called with the item that was activated.
    using Callback = std::function<void(Ref*)>;

    ~MenuItem() override;

    std::string getDescription() const override;

    // Anchor in the middle, callback stored, not selected, enabled.
    bool initWithCallback(const Callback& callback);

    // Runs the callback when the item is enabled and has one.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

protected:
    MenuItem() = default;

    bool _selected = false;
    bool _enabled = false;
    Callback _callback;
};

}  // namespace dk
