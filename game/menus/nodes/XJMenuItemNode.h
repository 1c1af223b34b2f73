#pragma once
// One entry of a menu page: its picture (or built content), title, badges, selection look, play
// icon and completed mark. An entry of a long scrolling row is built on the first frame it comes
// on screen, and one whose left and right edges both lie outside the window is not drawn at all.
// Main thread only.
#include <memory>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUICoins;
class GUILabel;
class XJMenuItem;
namespace dk {
class DrawNode;
class Sprite;
}

class XJMenuItemNode : public dk::Node {
public:
    // Custom content that wants to hear about selection changes.
    class SelectionProtocol {
    public:
        virtual ~SelectionProtocol() = default;
        virtual void setSelected(bool selected) = 0;
    };

    // How long a run of the selected entry's action blocks the next one.
    static constexpr float kSelectedClickBlock = 0.5f;

    // Built at once unless lazy; a lazy entry is built when first drawn on screen.
    static XJMenuItemNode* create(const dk::Size& size, const std::shared_ptr<XJMenuItem>& item, bool lazy,
                                  float margin);
    ~XJMenuItemNode() override;

    // Builds the content, title, badges and selection look once; always true.
    bool init() override;
    void visit(dk::Renderer* renderer, const dk::Mat4& parentTransform, std::uint32_t parentFlags) override;

    // A tap on the entry: its click action with the tap sound, and its selected action while it is
    // selected, at most once in half a second.
    void click();
    // Stored in the item; nothing for an entry that cannot be selected or already is so.
    void setSelected(bool selected);
    void applySelection(bool selected);
    // Redraws the outline, when the entry has one.
    void drawFrame(const dk::Color4F& color, float width);
    void addPlayIcon();
    void addCompletedMark();
    void setShowPrice(bool show);
    // The outline the page gives rows and grids: added at z 2.
    void setFrame(dk::DrawNode* frame);

    const std::shared_ptr<XJMenuItem>& getItem() const { return item_; }
    bool isInitialized() const { return initialized_; }
    bool isClickBlocked() const { return clickBlocked_; }
    float getMargin() const { return margin_; }
    dk::DrawNode* getFrame() const { return frame_; }
    dk::Sprite* getPlayIcon() const { return playIcon_; }
    dk::Sprite* getCompletedMark() const { return completedMark_; }
    dk::Node* getContent() const { return content_; }
    GUICoins* getPriceBadge() const { return priceBadge_; }
    GUICoins* getCoinsBadge() const { return coinsBadge_; }
    dk::Node* getLevelBadge() const { return levelBadge_; }
    const std::vector<GUILabel*>& getTitleLabels() const { return titleLabels_; }

protected:
    XJMenuItemNode(const dk::Size& size, std::shared_ptr<XJMenuItem> item, float margin);

private:
    void buildContent();
    void buildTitle();
    void buildBadges();

    bool clickBlocked_ = false;
    std::shared_ptr<XJMenuItem> item_;
    dk::DrawNode* frame_ = nullptr;  // child, or null
    dk::Sprite* playIcon_ = nullptr;  // child, or null
    dk::Sprite* completedMark_ = nullptr;  // child, or null
    float margin_ = 0.0f;
    bool initialized_ = false;
    bool showPrice_ = false;
    dk::Node* content_ = nullptr;  // child, or null
    GUICoins* priceBadge_ = nullptr;  // child, or null
    GUICoins* coinsBadge_ = nullptr;  // child, or null
    dk::Node* levelBadge_ = nullptr;  // child, or null
    std::vector<GUILabel*> titleLabels_;  // children, in creation order
};
