#pragma once
#include "engine/core/base/Ref.h"

namespace dk {

// One accelerometer sample, as the device reports it.
class Acceleration : public Ref {
public:
    Acceleration() = default;
    Acceleration(double x, double y, double z, double timestamp) : x(x), y(y), z(z), timestamp(timestamp) {}
    ~Acceleration() override;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double timestamp = 0.0;
};

}  // namespace dk
