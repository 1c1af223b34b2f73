#pragma once
// Interface of nodes drawn with a blend function of their own.

#include "engine/core/math/BlendFunc.h"

namespace dk {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace dk
