#pragma once
// One player's results: the header strip with avatar and name over a framed matrix of four
// statistic boxes (score, total shots, baskets, accuracy) that uncover one after another.
#include <memory>
#include <vector>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class XJPlayer;
class XJRPHeader;
class XJRPInfoBox;

class XJResultPanel : public dk::Node {
public:
    // Box i uncovers kFirstBoxDelay + i x kBoxStep seconds after startAnim.
    static constexpr float kFirstBoxDelay = 0.2f;
    static constexpr float kBoxStep = 0.1f;

    // Null when the player is missing or a part cannot be built.
    static XJResultPanel* create(const std::shared_ptr<XJPlayer>& player, const dk::Size& size);
    bool init(const std::shared_ptr<XJPlayer>& player, const dk::Size& size);
    using dk::Node::init;

    // The boxes uncover in turn, then the header's trophy drops.
    void startAnim();

    XJRPHeader* getHeader() const { return header_; }
    // Score, total shots, in shots, accuracy.
    const std::vector<XJRPInfoBox*>& getBoxes() const { return boxes_; }
    XJRPInfoBox* getMatrix() const { return matrix_; }

protected:
    XJResultPanel() = default;

private:
    XJRPHeader* header_ = nullptr;  // children
    XJRPInfoBox* matrix_ = nullptr;
    std::vector<XJRPInfoBox*> boxes_;
};
