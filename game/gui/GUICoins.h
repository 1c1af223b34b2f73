#pragma once
// A coin amount badge: the coin at the left, the amount at the right, and an optional small suffix
// above the amount ("WIN"). Nothing in the menus carries an amount yet.
#include <string>

#include "engine/scene/Node.h"
#include "game/gui/GUILabel.h"

namespace dk {
class Sprite;
}

class GUICoins : public dk::Node {
public:
    // Null when the font or the coin picture cannot be loaded.
    static GUICoins* create(int amount, const GUILabel::Options& options, float fontSize);

    void addSuffix(const std::string& text);
    void addWinSuffix() { addSuffix("WIN"); }
    // Disabled: grey labels and a grey-scale coin.
    void setEnabled(bool enabled);
    void layout();
    // The amount and the suffix only.
    void setColor(const dk::Color3B& color) override;

    GUILabel* getAmountLabel() const { return amount_; }
    GUILabel* getSuffixLabel() const { return suffix_; }
    dk::Sprite* getIcon() const { return icon_; }

protected:
    GUICoins() = default;
    bool init(int amount, const GUILabel::Options& options, float fontSize);

private:
    GUILabel* amount_ = nullptr;  // child
    GUILabel* suffix_ = nullptr;  // child, or null
    dk::Sprite* icon_ = nullptr;  // child
};
