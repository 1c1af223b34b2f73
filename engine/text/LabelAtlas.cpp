#include "engine/text/LabelAtlas.h"

#include <new>

namespace dk {

LabelAtlas* LabelAtlas::create() {
    auto* label = new (std::nothrow) LabelAtlas();
    if (label && label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithTexture(const std::string& text, Texture2D* /*texture*/, int /*itemWidth*/, int /*itemHeight*/,
                                 int /*startCharMap*/) {
    setString(text);
    return true;
}

}  // namespace dk
