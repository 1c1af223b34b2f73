#pragma once
// The main menu's moving background: the video "common/video/background.mp4" (found through the
// resource search paths) looping for ever, each frame cover-fitted to the layer and drawn with the
// "pwbgra" program, since the frames' blue, green, red, alpha bytes go into the texture unchanged.
// A low-end device shows the still "common/video/bg.png" instead and decodes nothing; a video that
// is missing or does not open leaves the layer empty. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/core/math/Size.h"
#include "game/presentation/PWVideo.h"

class AVVideoFrameExtractor;

class PWVideoObjC : public PWVideo {
public:
    static constexpr const char* kVideoFile = "common/video/background.mp4";
    static constexpr const char* kStillFile = "common/video/bg.png";
    static constexpr const char* kProgramName = "pwbgra";

    // Never null short of memory: whatever happens to the video, the layer is made.
    static PWVideoObjC* create();
    ~PWVideoObjC() override;

    const std::uint8_t* nextFrame() override;

    // The frame reader; null on a low-end device and when the video did not open.
    AVVideoFrameExtractor* getExtractor() const { return extractor_.get(); }

protected:
    PWVideoObjC();

    void loadVideo();
    void showStillImage();
    // A texture of the size holding the first frame's bytes as they are, shown by a cover-fitted
    // sprite; nothing when the texture cannot be made.
    void createFrameSprite(const dk::Size& size, const std::uint8_t* pixels);

private:
    std::unique_ptr<AVVideoFrameExtractor> extractor_;
};
