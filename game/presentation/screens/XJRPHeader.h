#pragma once
// The strip at the top of a result panel: the player's round avatar in a half ring, the name on a
// dark band with an underline, and for the winner a trophy and a yellow underline. The other side's
// strip (any player who is not the local one) is drawn mirrored, avatar at the right.
#include <memory>

#include "engine/core/math/Size.h"
#include "engine/scene/Node.h"

class GUILabel;
class XJPlayer;

namespace dk {
class LayerColor;
class Sprite;
}

class XJRPHeader : public dk::Node {
public:
    static constexpr const char* kHolderFrame = "bg_circle.png";
    static constexpr const char* kDefaultAvatarFrame = "avatar.png";
    static constexpr const char* kHalfRingFrame = "rsl_semiCircle.png";
    static constexpr const char* kAvatarLineFrame = "rsl_avLine01.png";
    static constexpr const char* kTrophyFrame = "rsl_trophy.png";
    static constexpr const char* kUnderlineFrame = "rsl_lineName.png";
    // When the trophy starts to drop after the entrance, how long it falls, then the shake.
    static constexpr float kTrophyDelay = 0.8f;
    static constexpr float kTrophyDrop = 0.5f;
    static constexpr float kShakeDuration = 0.3f;
    static constexpr float kShakeStrength = 4.0f;

    // Null when the player is missing or the name's font cannot be loaded.
    static XJRPHeader* create(const std::shared_ptr<XJPlayer>& player, const dk::Size& size);
    bool init(const std::shared_ptr<XJPlayer>& player, const dk::Size& size);
    using dk::Node::init;

    // The winner's trophy drops in and the running scene shakes; nothing without a trophy.
    void startAnim();

    bool isMirrored() const { return mirrored_; }
    // Children (the trophy null unless the player won).
    dk::Node* getAvatarHolder() const { return holder_; }
    dk::Sprite* getTrophy() const { return trophy_; }
    dk::Sprite* getUnderline() const { return underline_; }
    dk::LayerColor* getNameBand() const { return band_; }
    GUILabel* getNameLabel() const { return name_; }
    // The scale the trophy drops to.
    float getTrophyScale() const { return trophyScale_; }

protected:
    XJRPHeader() = default;

private:
    bool mirrored_ = false;
    dk::Node* holder_ = nullptr;
    dk::Sprite* trophy_ = nullptr;
    dk::Sprite* underline_ = nullptr;
    dk::LayerColor* band_ = nullptr;
    GUILabel* name_ = nullptr;
    float trophyScale_ = 1.0f;
};
