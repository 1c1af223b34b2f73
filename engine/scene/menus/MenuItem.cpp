#include "engine/scene/menus/MenuItem.h"

#include "engine/core/base/StringUtils.h"

namespace dk {

MenuItem::~MenuItem() = default;

std::string MenuItem::getDescription() const { return StringUtils::format("<MenuItem | tag = %d>", _tag); }

bool MenuItem::initWithCallback(const Callback& callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _selected = false;
    _enabled = true;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // Called through a copy: the callback may remove this item and so destroy the stored one.
    const Callback callback = _callback;
    callback(this);
}

void MenuItem::selected() { _selected = true; }

void MenuItem::unselected() { _selected = false; }

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

}  // namespace dk
