/*
 * Declares Hide as an instant action with clone, reverse and an update that ignores its time
 * argument.
 */
#pragma once
// Hides its target.
#include "engine/scene/actions/ActionInstant.h"

namespace dk {

class Hide : public ActionInstant {
public:
    static Hide* create();

    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Hide() = default;
};

}  // namespace dk
