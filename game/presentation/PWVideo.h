#pragma once
// A full-screen layer that plays a video by copying one decoded frame every 0.04 s into a single
// texture: 25 frames a second whatever the video's own rate. It plays while it is on screen; leaving
// the scene stops it and entering again restarts it. How frames are read is the subclass's part.
#include <cstdint>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/Layer.h"

namespace dk {
class Sprite;
class Texture2D;
}

class PWVideo : public dk::Layer {
public:
    static constexpr const char* kTimerKey = "video";
    static constexpr float kFrameInterval = 0.04f;

    ~PWVideo() override;

    virtual void stop();
    virtual void start();
    // Replaces the whole texture with the next frame; without one the last frame stays up.
    virtual void renderNextFrame();
    // The next frame's pixels, exactly the texture's size, or null when there is none.
    virtual const std::uint8_t* nextFrame() = 0;

    void onEnter() override;
    void onExit() override;

    bool isPlaying() const { return playing_; }
    // The frame texture and the sprite that shows it; null until a first frame is loaded.
    dk::Texture2D* getTexture() const { return texture_.get(); }
    dk::Sprite* getSprite() const { return sprite_; }

protected:
    PWVideo() = default;

    dk::RefPtr<dk::Texture2D> texture_;
    // A child of the layer, which owns it.
    dk::Sprite* sprite_ = nullptr;

private:
    bool playing_ = false;
};
