#pragma once
// A full-screen promotional picture over a dark backdrop, downloaded once from an https address.
// It shows itself once it has been asked to a set number of times after the picture arrived, at
// most a set number of times in one run: touching the picture closes it and calls the click
// callback, touching its top-right corner only closes it, and while it shows it swallows every
// touch. A failed download leaves it invisible for good. Engine thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Layer.h"

namespace dk {
class Image;
class Scene;
class Sprite;
}  // namespace dk

class CInterstitial : public dk::Layer {
public:
    // Global and local z order of the layer.
    static constexpr int kZOrder = 100;
    // The backdrop's opacity (about 90 %).
    static constexpr int kBackdropOpacity = 229;
    // Space left around the picture on its tighter side, in points.
    static constexpr float kMargin = 10.0f;
    // The close corner's side, in the picture's own pixels.
    static constexpr float kCloseCorner = 100.0f;

    // Starts the download and adds the layer, invisible, to `scene` at z order 100 (to the running
    // scene when `scene` is null; to nothing when there is none). Autoreleased; the scene keeps it.
    // Null only when the layer cannot be made.
    static CInterstitial* create(const std::string& imageURL, int numAttToShow, int maxImpressions, dk::Scene* scene);

    // Lets an answer still on its way know the layer has gone.
    ~CInterstitial() override;
    bool init() override;

    // One attempt: once the picture is there and impressions remain, counts it and shows the layer
    // when the attempts reach numAttToShow; otherwise keeps the layer hidden without counting.
    void tryShow();
    // Closes the layer and counts an impression; at the last one the picture and the touch
    // listener go for good.
    void hide();
    // Visible and taking touches, or neither.
    void setShown(bool shown);

    // Calls `callback` once with a sprite of the picture at `url`, or with null: at once for an
    // address that is not https, otherwise on a later frame.
    static void spriteFromURL(const std::string& url, const std::function<void(dk::Sprite*)>& callback);
    // Calls `callback` once with the decoded picture at `url` (valid during the call) or null: at once
    // for an address that is not https, otherwise on a later frame. The answer must pass
    // PromoPictureReader, which decodes it off the engine thread (XJPictureDecoder).
    static void loadImage(const std::string& url, const std::function<void(dk::Image*)>& callback);
    // Installs the swallowing touch listener.
    void initEventListener();

    // Called when the picture is touched outside its close corner, after the layer has closed.
    std::function<void()> clickCallback;

    const std::string& getImageURL() const { return imageURL_; }
    dk::Scene* getParentScene() const { return parentScene_; }
    dk::Sprite* getPicture() const { return picture_; }
    bool isLoaded() const { return loaded_; }
    int getNumAttToShow() const { return numAttToShow_; }
    int getAttempts() const { return attempts_; }
    int getMaxImpressions() const { return maxImpressions_; }
    int getImpressions() const { return impressions_; }

protected:
    CInterstitial(const std::string& imageURL, int numAttToShow, int maxImpressions, dk::Scene* scene);

private:
    // Places the picture that arrived; null leaves the layer inert.
    void pictureArrived(dk::Sprite* sprite);
    void onTouchEnd(dk::Touch* touch);

    std::string imageURL_;
    dk::Scene* parentScene_ = nullptr;  // not owned: it owns the layer
    dk::Sprite* picture_ = nullptr;  // a child of the layer, which holds it
    bool loaded_ = false;
    int numAttToShow_ = 0;
    int attempts_ = 0;
    int maxImpressions_ = 0;
    int impressions_ = 0;
    // Expires with the layer: a download answering later finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
