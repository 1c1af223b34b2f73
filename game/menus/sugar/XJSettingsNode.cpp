/*
 * Builds the settings panel row by row. setup must come first because it creates the container.
 * After that, addRow stacks label rows down from the container's top edge, and the index of each
 * new row decides its background and its height. The switch rows write straight into the shared
 * settings object. fillRemainder, called last, covers whatever height the rows leave.
 */
#include "game/menus/sugar/XJSettingsNode.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/scene/LayerColor.h"
#include "game/gui/GUISwitch.h"
#include "game/gui/XJMenuSounds.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJTextKeys.h"
#include "game/match/support/XJUtilities.h"
#include "game/services/ExternalService.h"
#include "game/services/state/XJSettings.h"

// fontSize is declared before rowHeight, so it is already set when rowHeight is computed as three
// times it.
XJSettingsNode::XJSettingsNode() : fontSize(GUIUtilities::FONT_SIZE_180), rowHeight(3.0f * fontSize) {
    labelOptions.color = dk::Color3B(141, 141, 141);
    labelOptions.shadow = false;
}

XJSettingsNode::~XJSettingsNode() = default;

void XJSettingsNode::applyMenuColors() {
    // Filler and odd rows share one colour; only the even rows differ.
    fillerColor = dk::Color4B(0, 0, 0, 100);
    oddRowColor = dk::Color4B(0, 0, 0, 100);
    evenRowColor = dk::Color4B(21, 21, 21, 100);
    labelOptions.color = dk::Color3B(221, 221, 221);
    labelOptions.shadow = false;
    fontSize = GUIUtilities::FONT_SIZE_180;
    rowHeight = 3.0f * fontSize;
}

bool XJSettingsNode::setup(const dk::Size& size) {
    if (!dk::Node::init()) return false;
    setContentSize(size);
    container = dk::Node::create();
    if (!container) return false;
    container->setContentSize(size);
    // The container is anchored at the bottom-left at the origin, so it covers the panel exactly
    // and the row positions stay in panel coordinates.
    container->setAnchorPoint(dk::Vec2(0.0f, 0.0f));
    container->setPosition(0.0f, 0.0f);
    addChild(container);
    return true;
}

dk::Node* XJSettingsNode::addRow(const std::string& text) {
    if (!container) return nullptr;
    // The count includes rows whose label failed, because a null is still pushed. The first row,
    // index 0, takes evenRowColor.
    const std::size_t n = labels.size();
    const dk::Color4B color = n % 2 == 0 ? evenRowColor : oddRowColor;
    const dk::Size size = container->getContentSize();
    dk::Node* row = dk::Node::create();
    if (!row) return nullptr;
    row->setContentSize(dk::Size(size.width, rowHeight));
    // A fully transparent colour adds no background layer.
    if (color.a != 0) {
        if (dk::LayerColor* background = dk::LayerColor::create(color, size.width, rowHeight))
            row->addChild(background);
    }
    row->setAnchorPoint(dk::Vec2(0.0f, 1.0f));
    // Each row hangs from its top edge. For example, with a height of 600 and rows 54 high, row
    // index 1 has its top at 546.
    row->setPosition(0.0f, size.height - rowHeight * float(n));
    GUILabel* label = GUILabel::create(text, labelOptions, fontSize);
    if (label) {
        label->setAnchorPoint(dk::Vec2(0.0f, 0.5f));
        label->setPosition(0.15f * size.width, 0.5f * rowHeight);
        row->addChild(label);
    }
    container->addChild(row);
    // The label is pushed even when it is null, so the row count stays right for positions and
    // colours.
    labels.push_back(label);
    return row;
}

dk::Node* XJSettingsNode::addSwitchRow(const std::string& text, bool on, std::function<void(bool)> onChange) {
    dk::Node* row = addRow(text);
    if (!row) return nullptr;
    GUISwitch* control = GUISwitch::create();
    if (!control) return row;
    const float height = control->getContentSize().height;
    // The switch is shrunk to at most 1.5 font sizes high but never enlarged. For example, a font
    // size of 18 and a switch 40 high give a scale of 27/40 = 0.675. A zero height keeps a scale
    // of 1.
    control->setScale(height > 0.0f ? std::min(1.5f * fontSize / height, 1.0f) : 1.0f);
    control->setAnchorPoint(dk::Vec2(0.5f, 0.5f));
    control->setPosition(0.75f * row->getContentSize().width, 0.5f * rowHeight);
    row->addChild(control);
    control->setOn(on);
    // onChange is still empty during the setOn call above, so the starting state cannot reach the
    // callback.
    control->onChange = std::move(onChange);
    return row;
}

void XJSettingsNode::addMusicSetting() {
    // Without a settings object no row is added. The switch's action keeps its own reference to
    // the settings.
    std::shared_ptr<XJSettings> settings = ExternalService::getInstance()->settings;
    if (!settings) return;
    addSwitchRow(XJUtilities::localize(XJTextKeys::Music, true), settings->isMusicOn(), [settings](bool on) {
        settings->setMusic(on);
        // Switched back on, the theme starts again from its beginning.
        if (on) XJMenuSounds::get()->playThemeMusic(true);
    });
}

void XJSettingsNode::addSoundSetting() {
    std::shared_ptr<XJSettings> settings = ExternalService::getInstance()->settings;
    if (!settings) return;
    addSwitchRow(XJUtilities::localize(XJTextKeys::Sound, true), settings->isSoundOn(),
                 [settings](bool on) { settings->setSounds(on); });
}

void XJSettingsNode::fillRemainder() {
    if (!container) return;
    const dk::Size size = container->getContentSize();
    const float rows = rowHeight * float(labels.size());
    // Rows that reach or pass the bottom leave no space, so no filler is added.
    if (rows >= size.height) return;
    // The filler runs from the bottom up to the last row. For example, 600 high with two rows of
    // 54 gives a filler 492 high.
    dk::LayerColor* filler = dk::LayerColor::create(fillerColor, size.width, size.height - rows);
    if (!filler) return;
    filler->setPosition(0.0f, 0.0f);
    container->addChild(filler);
}
