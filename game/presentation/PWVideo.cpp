/*
 * Starts and stops a repeating frame timer, and ties it to the layer being on screen through
 * onEnter and onExit.
 */
#include "game/presentation/PWVideo.h"

#include "engine/renderer/Texture2D.h"

PWVideo::~PWVideo() = default;

void PWVideo::start() {
    playing_ = true;
    schedule([this](float) { renderNextFrame(); }, kFrameInterval, kTimerKey);
}

void PWVideo::stop() {
    playing_ = false;
    unschedule(kTimerKey);
}

void PWVideo::renderNextFrame() {
    const std::uint8_t* pixels = nextFrame();
    if (!pixels || !texture_) return;
    texture_->updateWithData(pixels, 0, 0, texture_->getPixelsWide(), texture_->getPixelsHigh());
}

void PWVideo::onEnter() {
    dk::Layer::onEnter();
    // Starts only once a frame texture and sprite exist, so a layer whose video never opened stays
    // idle.
    if (!playing_ && texture_ && sprite_) start();
}

void PWVideo::onExit() {
    dk::Layer::onExit();
    if (playing_) stop();
}
