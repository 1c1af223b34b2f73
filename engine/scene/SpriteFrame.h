#pragma once
// Least stand-in for a sprite frame: a picture known only by its rectangle. Texture, trimming,
// rotation and polygons come with the real frame.
#include "engine/core/Ref.h"
#include "engine/core/math/Rect.h"
#include "engine/scene/Clonable.h"

namespace dk {

class SpriteFrame : public Ref, public Clonable {
public:
    static SpriteFrame* create(const Rect& rect);

    SpriteFrame* clone() const override;
    const Rect& getRect() const { return _rect; }

protected:
    SpriteFrame() = default;

private:
    Rect _rect;
};

}  // namespace dk
