#pragma once

namespace dk {

// Something that can hand out a fresh copy of itself (actions, animations, frames).
class Clonable {
public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace dk
