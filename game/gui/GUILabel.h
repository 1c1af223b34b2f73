#pragma once
// The game's text node: one TrueType label in the game's label font, styled by one record of
// options, with its content size following the text. Anchored top left when created.
#include <string>

#include "engine/core/base/TextDefinition.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

class GUILabel : public dk::Node {
public:
    struct Options {
        // A positive side smaller than the text shrinks the text to fit on that side.
        dk::Size maxSize{0.0f, 0.0f};
        // A fixed text box when either side is positive; overflow and alignments apply to it.
        dk::Size dimensions{0.0f, 0.0f};
        dk::TextHAlignment hAlign = dk::TextHAlignment::LEFT;
        dk::TextVAlignment vAlign = dk::TextVAlignment::CENTER;
        dk::LabelOverflow overflow = dk::LabelOverflow::SHRINK;
        // Applied only when not white.
        dk::Color3B color{255, 255, 255};
        bool shadow = true;
    };

    // Null when the font cannot be loaded.
    static GUILabel* create(const std::string& text, const Options& options, float fontSize);
    bool init(const std::string& text, const Options& options, float fontSize);

    void setString(const std::string& text);
    // Empty without an inner label.
    std::string getString() const;
    // Keeps the vertical alignment.
    void setHorizontalAlignment(dk::TextHAlignment alignment);
    // Disabled shows light grey; enabling again brings back the colour from before.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Content size = the inner label's size (its width times its X scale).
    void updateSize();

    // Forwarded to the inner label only.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const dk::Color3B& color) override;

    dk::Label* getLabel() const { return label_; }

    // The drop shadow every shadowed label gets for its font size.
    static dk::Color4B shadowColor() { return dk::Color4B(0, 0, 0, 120); }
    static dk::Size shadowOffset(float fontSize);

protected:
    GUILabel() = default;

private:
    dk::Label* label_ = nullptr;  // the only child
    dk::Color3B savedColor_{255, 255, 255};
    bool enabled_ = true;
};
