#pragma once
// The settings panel: rows of a label and an on/off switch stacked down from the top edge with
// alternating backgrounds, the space under the last row filled. Each switch writes its setting
// through at once. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"
#include "game/gui/GUILabel.h"

class XJSettingsNode : public dk::Node {
public:
    // The light colour set; no container until setup.
    XJSettingsNode();
    ~XJSettingsNode() override;

    // The translucent colours of the menus; call before adding rows.
    void applyMenuColors();
    // Sizes the panel and adds the full-size container the rows go into.
    bool setup(const dk::Size& size);
    // A row under the last one; the container owns it.
    dk::Node* addRow(const std::string& text);
    // A row with a switch showing `on`, calling `onChange` with every new state.
    dk::Node* addSwitchRow(const std::string& text, bool on, std::function<void(bool)> onChange);
    void addMusicSetting();
    void addSoundSetting();
    // Covers the space under the last row, when the rows leave any.
    void fillRemainder();

    dk::Color4B fillerColor{221, 221, 221, 240};
    // Backgrounds of the second, fourth ... row and of the first, third ... row.
    dk::Color4B oddRowColor{221, 221, 221, 240};
    dk::Color4B evenRowColor{210, 210, 210, 240};
    float fontSize = 0.0f;
    GUILabel::Options labelOptions;
    float rowHeight = 0.0f;
    // One per row, in order; the rows own them.
    std::vector<GUILabel*> labels;
    // A child; null until setup.
    dk::Node* container = nullptr;
};
