#pragma once
// The strip of tab titles under a menu's header. The menu colours the tabs as its pages move and
// hears which tab was tapped; a tap is judged by x alone, so the whole strip height counts.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Size.h"
#include "engine/core/math/Vec2.h"
#include "engine/scene/Node.h"

class GUILabel;

class XJMenuTabs : public dk::Node {
public:
    struct Options {
        // Already localised, in page order.
        std::vector<std::string> titles;
        // 1: centred with fixed gaps; any other value: spread over the whole width.
        int alignment = 0;
    };

    static XJMenuTabs* create(const dk::Size& size, const Options& options, float spacing);

    // Tab `index` coloured between grey (amount 0) and white (1); nothing for an invalid index.
    void highlight(int index, float amount);
    // Points in the strip's space.
    void touchBegan(const dk::Vec2& point);
    void touchEnded(const dk::Vec2& point);

    const std::vector<GUILabel*>& getLabels() const { return labels_; }
    int getAlignment() const { return alignment_; }
    float getSpacing() const { return spacing_; }

    // -1 without tabs; the menu moves it with its pages.
    int selectedIndex = -1;
    // A released tap on a tab, also on the current one.
    std::function<void(int index)> onSelect;

protected:
    XJMenuTabs(const Options& options, float spacing);
    bool initWithSize(const dk::Size& size);

private:
    void layoutCentred();
    void layoutSpread();
    // The first label whose x span holds x, edges included; null for none.
    GUILabel* labelAt(float x) const;

    std::vector<std::string> titles_;
    int alignment_ = 0;
    std::vector<GUILabel*> labels_;  // children, in title order
    float spacing_ = 0.0f;
    GUILabel* touchedLabel_ = nullptr;  // child, or null
};
