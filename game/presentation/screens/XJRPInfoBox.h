#pragma once
// One framed box of a result panel: an optional background colour and frame over the box's own
// rounded rectangle, and, with a title, a caption over a number. A covered box starts hidden under
// white and is uncovered by its entrance animation.
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"

class GUILabel;

class XJRPInfoBox : public dk::Node {
public:
    static constexpr const char* kRectFrame = "rsl_rect.png";
    static constexpr float kCoverFade = 0.2f;

    struct Options {
        dk::Size size{0.0f, 0.0f};
        std::string title;  // no labels at all when empty
        int value = 0;
        dk::Color4B background{0, 0, 0, 0};  // drawn when its alpha is not 0
        std::string frame;  // a nine-slice frame over the background; none when empty
        // 0: grouped number in the larger font; 2: the number and "%"; any other: grouped number.
        int format = 3;
        bool covered = true;
    };

    // Null when a label's font cannot be loaded.
    static XJRPInfoBox* create(const Options& options);
    bool init(const Options& options);
    using dk::Node::init;

    // After the delay the box shows and its cover fades out and goes.
    void startAnim(float delay);

    // The number as the box writes it.
    static std::string valueText(int value, int format);
    static float valueFontSize(int format);

    // Children, or null: the cover until it has gone, the labels when there is a title.
    dk::LayerColor* getCover() const { return cover_ && cover_->getParent() == this ? cover_.get() : nullptr; }
    GUILabel* getValueLabel() const { return valueLabel_; }
    GUILabel* getCaptionLabel() const { return captionLabel_; }

protected:
    XJRPInfoBox() = default;

private:
    // Held, not only parented: its fade outlives it on screen and must not reach back into a box
    // that has gone.
    dk::RefPtr<dk::LayerColor> cover_;
    GUILabel* valueLabel_ = nullptr;
    GUILabel* captionLabel_ = nullptr;
};
