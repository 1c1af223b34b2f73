/*
 * Declares the instant show action; the protected constructor means callers must go through
 * create.
 */
#pragma once
// Makes its target visible.
#include "engine/scene/actions/ActionInstant.h"

namespace dk {

class Show : public ActionInstant {
public:
    static Show* create();

    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;

protected:
    Show() = default;
};

}  // namespace dk
