#pragma once
// Reads the frames of a video file one at a time, as tightly packed 32-bit pixels in blue, green,
// red, alpha order: the first video track of an MP4 file, decoded with FFmpeg on the calling thread
// when a frame is asked for. At the end of the file it starts again from the beginning within the
// same call, so a loop has no gap; after a failure one call answers nothing and the calls after it go
// on from the last frame delivered. The video's own frame rate plays no part: one call, one frame.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Size.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class AVVideoFrameExtractor {
public:
    // Frames larger than this on either side are refused: one of that size is already 64 MB of
    // pixels, far more than a background needs.
    static constexpr int kMaxSide = 4096;

    AVVideoFrameExtractor() = default;
    ~AVVideoFrameExtractor();
    AVVideoFrameExtractor(const AVVideoFrameExtractor&) = delete;
    AVVideoFrameExtractor& operator=(const AVVideoFrameExtractor&) = delete;

    // Opens the MP4 file at `path` and gets ready to deliver its first frame. False, with nothing
    // kept, for a missing or unreadable file, another container, no video track, no decoder for it,
    // or a frame size of 0 or above kMaxSide; nothing is written to the console.
    bool loadVideoWithURL(const std::string& path);

    // The next frame: videoSize's width x height x 4 bytes, rows of exactly 4 x width bytes, top row
    // first, valid until the next call. Null before a load, after stopReading, for one call after a
    // failure (or after cancelReading), and when the file has no frame that decodes.
    const std::uint8_t* nextFrame();

    // Gives up the current pass as the platform does with a reader while the application is in the
    // background: the next nextFrame answers null and the calls after it go on after the last frame
    // delivered. Nothing happens when nothing is being read.
    void cancelReading();

    // Closes the file and forgets everything; nextFrame answers null until the next load.
    void stopReading();

    bool isReading() const { return format_ != nullptr; }
    // The track's size in pixels; zero before a load.
    const dk::Size& getVideoSize() const { return videoSize_; }
    // False when the track is meant to be shown turned by a quarter (its display matrix says so).
    bool isLandscape() const { return landscape_; }

private:
    enum class Status { Reading, Completed, Failed };

    const std::uint8_t* readFrame(bool mayRestart);
    // Decodes until a frame lands in the buffer (true), the file ends or something fails.
    bool decodeNext();
    bool convert(const AVFrame* frame);
    // Seeks to the first frame, or back to the frame delivered last (and past it).
    void restartFromBeginning();
    void restartAfterLastFrame();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int streamIndex_ = -1;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    dk::Size videoSize_;
    bool landscape_ = true;

    Status status_ = Status::Reading;
    bool draining_ = false;
    // Presentation times in the track's time base; INT64_MIN stands for none.
    std::int64_t lastTime_ = INT64_MIN;
    std::int64_t skipThrough_ = INT64_MIN;
};
