#pragma once
// One player slot of the versus screen: a round avatar with the name on a dark band below it. A slot
// still waiting for its player shows "undefined.png" and "?"; when the player arrives the avatar
// flips over to show him.
#include <functional>
#include <memory>

#include "engine/scene/Node.h"

class GUILabel;
class XJPlayerModel;

class XJVersusPlayer : public dk::Node {
public:
    static constexpr const char* kHolderFrame = "bg_circle.png";
    static constexpr const char* kWaitingFrame = "undefined.png";
    static constexpr const char* kDefaultAvatarFrame = "avatar.png";
    static constexpr const char* kNoName = "?";

    struct SwapOptions {
        bool bounce = false;
        float duration = 0.0f;  // seconds for the whole flip
        std::function<void()> completion;  // may be empty
    };

    // A slot for the model; an empty model makes a waiting slot. Null when the name's font or the
    // holder frame cannot be loaded.
    static XJVersusPlayer* create(const std::shared_ptr<XJPlayerModel>& model);
    bool init(const std::shared_ptr<XJPlayerModel>& model);
    using dk::Node::init;
    ~XJVersusPlayer() override;

    // Shows the model: the name at once, the avatar by a flip around the vertical axis.
    void swap(const std::shared_ptr<XJPlayerModel>& model, const SwapOptions& options);

    // The holder "bg_circle.png" with the model's picture cut round inside it: "undefined.png"
    // without a model, "avatar.png" when the model has no usable picture.
    static dk::Node* makeAvatar(const std::shared_ptr<XJPlayerModel>& model);

    std::shared_ptr<XJPlayerModel> getModel() const { return model_; }
    dk::Node* getAvatar() const { return avatar_; }
    GUILabel* getNameLabel() const { return name_; }

protected:
    XJVersusPlayer() = default;

private:
    dk::Node* avatar_ = nullptr;  // children
    GUILabel* name_ = nullptr;
    std::shared_ptr<XJPlayerModel> model_;
};
