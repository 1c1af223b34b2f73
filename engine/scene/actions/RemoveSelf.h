#pragma once
// Takes its target out of its parent. With cleanup the node's actions (the one containing this
// action included) and timers go too.
#include "engine/scene/actions/ActionInstant.h"

namespace dk {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    explicit RemoveSelf(bool cleanup) : _cleanup(cleanup) {}

private:
    bool _cleanup;
};

}  // namespace dk
